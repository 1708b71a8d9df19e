#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmor::render {

struct WavAudio {
  double sampleRate = 0.0;
  std::vector<std::vector<float>> channels;
};

// Reads a WAV file of any sample format JUCE reads; nothing, with error set, when it cannot.
std::optional<WavAudio> ReadWav(const std::string& path, std::string& error);
// Writes the channels (of equal length) as a 32-bit float WAV file, atomically; false, with
// error set, on failure.
bool WriteWav(const std::string& path, const WavAudio& audio, std::string& error);

}  // namespace velmor::render
