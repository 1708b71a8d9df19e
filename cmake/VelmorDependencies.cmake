# Every third-party library the two programs use, as Debian 12 packages them.
# Each becomes a target; folders link only the ones they need.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glog CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(CURL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread context)
find_package(RapidJSON REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Qml Quick QuickControls2 Network WebEngine)

# libzip's CMake package is broken on Debian 12: take it from pkg-config.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisenc vorbisfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(FST REQUIRED IMPORTED_TARGET fst)

find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
add_library(velmor_dep_mp3lame INTERFACE)
target_link_libraries(velmor_dep_mp3lame INTERFACE ${MP3LAME_LIBRARY})
target_include_directories(velmor_dep_mp3lame SYSTEM INTERFACE ${MP3LAME_INCLUDE_DIR})

find_library(B64_LIBRARY b64 REQUIRED)
find_path(B64_INCLUDE_DIR b64/cencode.h REQUIRED)
add_library(velmor_dep_b64 INTERFACE)
target_link_libraries(velmor_dep_b64 INTERFACE ${B64_LIBRARY})
target_include_directories(velmor_dep_b64 SYSTEM INTERFACE ${B64_INCLUDE_DIR})

# RapidJSON ships an include variable and no target.
add_library(velmor_dep_rapidjson INTERFACE)
target_include_directories(velmor_dep_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})

if(VELMOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMOR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
