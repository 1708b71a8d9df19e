#include "render/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

#include "velmor/filesystem/Files.h"

namespace velmor::render {

std::optional<WavAudio> ReadWav(const std::string& path, std::string& error) {
  const std::string bytes = filesystem::ReadFile(path);
  if (bytes.empty()) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  juce::WavAudioFormat format;
  std::unique_ptr<juce::AudioFormatReader> reader(
      format.createReaderFor(new juce::MemoryInputStream(bytes.data(), bytes.size(), false), true));
  if (!reader || reader->numChannels == 0 || reader->numChannels > 64) {
    error = path + " is not a WAV file of 1 to 64 channels";
    return std::nullopt;
  }
  const auto frames = static_cast<int>(std::min<juce::int64>(reader->lengthInSamples, 1 << 30));
  juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), frames);
  if (!reader->read(&buffer, 0, frames, 0, true, true)) {
    error = "cannot decode " + path;
    return std::nullopt;
  }
  WavAudio audio;
  audio.sampleRate = reader->sampleRate;
  for (int c = 0; c < buffer.getNumChannels(); ++c) {
    audio.channels.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + frames);
  }
  return audio;
}

bool WriteWav(const std::string& path, const WavAudio& audio, std::string& error) {
  juce::MemoryBlock block;
  {
    juce::WavAudioFormat format;
    auto* stream = new juce::MemoryOutputStream(block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        stream, audio.sampleRate, static_cast<unsigned>(audio.channels.size()), 32, {}, 0));
    if (!writer) {
      delete stream;
      error = "cannot encode " + std::to_string(audio.channels.size()) + " channels as WAV";
      return false;
    }
    std::vector<const float*> channels;
    for (const auto& channel : audio.channels) channels.push_back(channel.data());
    const int frames = audio.channels.empty() ? 0 : static_cast<int>(audio.channels[0].size());
    if (!writer->writeFromFloatArrays(channels.data(), static_cast<int>(channels.size()), frames)) {
      error = "cannot encode the output";
      return false;
    }
  }
  if (!filesystem::WriteFile(path, std::string_view(static_cast<const char*>(block.getData()), block.getSize()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace velmor::render
