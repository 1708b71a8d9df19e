#pragma once

#include <filesystem>
#include <string>

namespace velmor::bench {

// The run's scratch folder, removed when the program ends.
const std::filesystem::path& ScratchFolder();

// Runs a shell command; throws when it fails.
void RunCommand(const std::string& command);

// A stereo 44.1 kHz sine sweep of `seconds` in `format` ("wav", "flac", "ogg" or "mp3", the
// MP3 at 320 kbit/s CBR by lame, the others by sox), made once per run in the scratch folder.
std::filesystem::path SweepFile(int seconds, const std::string& format);

}  // namespace velmor::bench
