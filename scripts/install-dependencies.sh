#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Velmor Duvire needs.
# Idempotent: when every package is present it changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtwebengine5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-layouts qml-module-qtwebengine
  # JUCE and curl in one command: alone, JUCE would pull curl's GnuTLS variant, which conflicts.
  juce-modules-source libcurl4-openssl-dev
  fst-dev libasound2-dev libjack-jackd2-dev libgoogle-glog-dev libsqlite3-dev libtag1-dev
  libtinyxml2-dev libxml2-dev libzip-dev zlib1g-dev libssl-dev
  libboost-filesystem-dev libboost-system-dev libboost-thread-dev libboost-context-dev
  rapidjson-dev libflac-dev libogg-dev libvorbis-dev libmp3lame-dev libmpg123-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libicu-dev libb64-dev
  libfftw3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # The audio tests make their fixtures with sox, ffmpeg and lame and check what we write with them.
  sox libsox-fmt-mp3 ffmpeg lame
  # Qt's translation tools: the build makes .qm files with lrelease.
  qttools5-dev-tools
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "== All ${#packages[@]} build dependencies are installed."
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "== Installing ${#missing[@]} missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
