#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "velmor/audio/AudioDecoder.h"

namespace velmor::testing {

// The path of a named audio fixture, made by sox, ffmpeg or lame on first use in this test
// process: one of the recipe table's names in AudioFixtures.cpp ("s16.wav", "t.flac", "t.mp3",
// ...) or "bad.wav", a text file. Fails the test when the tool fails.
std::filesystem::path AudioFixture(const std::string& name);

// Runs a shell command and returns what it printed; `ok` tells whether it exited with 0.
std::string RunCommand(const std::string& command, bool* ok = nullptr);

// Wraps a path in single quotes for the shell.
std::string ShellQuote(const std::filesystem::path& path);

// The interleaved float samples that `command` prints (e.g. "sox in.wav -t f32 -").
std::vector<float> RawFloats(const std::string& command);

// Every frame of a decoder, read in blocks of `blockFrames`, as interleaved stereo.
std::vector<float> DecodeAll(audio::AudioDecoder& decoder, std::uint64_t blockFrames = 4096);

// The bytes of a file ("" when it cannot be read), and a file written with the given bytes.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velmor::testing
