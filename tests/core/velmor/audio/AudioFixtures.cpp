#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "support/TestFolders.h"

namespace velmor::testing {

namespace {

// How each fixture is made; "{out}" is its path, "{s16.wav}" that fixture's path.
const std::map<std::string, std::string>& Recipes() {
  static const std::map<std::string, std::string> recipes = {
      {"s16.wav", "sox -n -r 44100 -c 2 -b 16 {out} synth 1.0 sine 440 vol 0.5"},
      {"s24.wav", "sox -n -r 44100 -c 2 -b 24 {out} synth 1.0 sine 440 vol 0.5"},
      {"f32.wav", "sox -n -r 44100 -c 2 -e floating-point -b 32 {out} synth 1.0 sine 440 vol 0.5"},
      {"mono.wav", "sox -n -r 44100 -c 1 -b 16 {out} synth 1.0 sine 440 vol 0.5"},
      {"u8.wav", "sox -n -r 44100 -c 2 -b 8 -e unsigned {out} synth 1.0 sine 440 vol 0.5"},
      {"s16.aiff", "sox {s16.wav} {out}"},
      {"s16.aifc", "sox {s16.wav} {out}"},
      {"t.flac", "sox -n -r 48000 -c 2 -b 16 {out} synth 2.0 sine 1000 vol 0.5"},
      {"t.ogg", "sox -n -r 44100 -c 2 {out} synth 1.0 sine 440 vol 0.5"},
      {"t.mp3", "lame --quiet --cbr -b 320 {s16.wav} {out}"},
      // Tags before the first frame, as most bought and downloaded MP3s have.
      {"id3.mp3",
       "lame --quiet --cbr -b 320 --add-id3v2 --pad-id3v2-size 4096 --tt Title --ta Artist {s16.wav} {out}"},
      {"t.m4a",
       "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 -c:a aac {out}"},
      {"s16-192k.wav", "sox -n -r 192000 -c 2 -b 16 {out} synth 0.1 sine 440 vol 0.5"},
      {"s32.wav", "sox -n -r 44100 -c 2 -b 32 -e signed-integer {out} synth 0.1 sine 440 vol 0.5"},
      // Larger than one block of an in-memory file, which a sine compresses far below.
      {"noise.flac", "sox -n -r 48000 -c 2 -b 16 {out} synth 12.0 whitenoise"},
      // Several audio pages, where t.ogg's headers fill most of the file.
      {"long.ogg", "sox -n -r 44100 -c 2 {out} synth 10.0 sine 440 vol 0.5"},
      // An Ogg file of another codec than Vorbis.
      {"flac.ogg",
       "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a flac {out}"},
      {"t.aac",
       "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 -c:a aac -f adts {out}"},
      {"video.mp4", "ffmpeg -v error -y -f lavfi -i testsrc=duration=0.2:size=32x32 -c:v mpeg4 {out}"},
  };
  return recipes;
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

const std::filesystem::path& FixtureFolder() {
  static const std::filesystem::path folder = MakeTestFolder("audio-fixtures");
  return folder;
}

}  // namespace

std::string ShellQuote(const std::filesystem::path& path) {
  return "'" + Replace(path.string(), "'", "'\\''") + "'";
}

std::string RunCommand(const std::string& command, bool* ok) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (ok) *ok = false;
    return output;
  }
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (ok) *ok = status == 0;
  return output;
}

std::filesystem::path AudioFixture(const std::string& name) {
  // Recursive: a fixture converted from s16.wav makes that one first.
  static std::recursive_mutex mutex;
  std::lock_guard lock(mutex);
  const std::filesystem::path path = FixtureFolder() / name;
  if (std::filesystem::exists(path)) return path;
  if (name == "bad.wav") {
    std::ofstream(path) << "This is a text file, not a sound.\n";
    return path;
  }
  const auto recipe = Recipes().find(name);
  if (recipe == Recipes().end()) {
    ADD_FAILURE() << "no recipe for the fixture " << name;
    return path;
  }
  std::string command = Replace(recipe->second, "{out}", ShellQuote(path));
  // Only when the recipe names it: s16.wav's own recipe would otherwise make itself for ever.
  if (command.find("{s16.wav}") != std::string::npos) {
    command = Replace(command, "{s16.wav}", ShellQuote(AudioFixture("s16.wav")));
  }
  bool made = false;
  const std::string output = RunCommand(command + " 2>&1", &made);
  EXPECT_TRUE(made) << "could not make " << name << " with: " << command << "\n" << output;
  return path;
}

std::vector<float> RawFloats(const std::string& command) {
  const std::string bytes = RunCommand(command);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::vector<float> DecodeAll(audio::AudioDecoder& decoder, std::uint64_t blockFrames) {
  std::vector<float> interleaved;
  audio::ChannelBuffer buffer(2, blockFrames);
  for (std::uint64_t start = 0;; start += blockFrames) {
    audio::ChannelSet set = buffer.GetChannelSet();
    if (!decoder.Read(start, set) || set.frameCount == 0) break;
    for (std::uint64_t i = 0; i < set.frameCount; ++i) {
      interleaved.push_back(set.channels[0][i]);
      interleaved.push_back(set.channels[1][i]);
    }
  }
  return interleaved;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  EXPECT_TRUE(file.flush()) << "could not write " << path;
}

}  // namespace velmor::testing
