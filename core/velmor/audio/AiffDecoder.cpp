#include "velmor/audio/AiffDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velmor::audio {

namespace {

// Frames read from the file per turn, through the decoder's scratch buffer.
constexpr int kBlockFrames = 8192;

}  // namespace

struct AiffDecoder::State {
  // Opens the file; the defect when it is not a usable AIFF file.
  std::optional<std::string> Open(const std::filesystem::path& path) {
    std::error_code error;
    // Refused before opening: a FIFO would block the open.
    if (!std::filesystem::is_regular_file(path, error)) return "the file cannot be opened";
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return "the file cannot be opened";
    auto stream = std::make_unique<juce::FileInputStream>(juce::File(juce::String(absolute.string())));
    if (!stream->openedOk()) return "the file cannot be opened";
    juce::AiffAudioFormat format;
    reader.reset(format.createReaderFor(stream.release(), true));
    if (!reader) return "not an AIFF file";
    if (reader->numChannels == 0 || !std::isfinite(reader->sampleRate) || reader->sampleRate <= 0) {
      return "the AIFF header has no channels or no sample rate";
    }
    if (reader->lengthInSamples < 0 ||
        static_cast<std::uint64_t>(reader->lengthInSamples) > std::numeric_limits<std::uint32_t>::max()) {
      return "the AIFF file is too long";
    }
    for (std::uint32_t c = 0; c < ChannelsRead(); ++c) block[c].resize(kBlockFrames);
    return std::nullopt;
  }

  std::uint32_t ChannelsRead() const { return std::min<std::uint32_t>(reader->numChannels, 2); }

  std::unique_ptr<juce::AudioFormatReader> reader;
  std::array<std::vector<float>, 2> block;
  std::uint64_t position = 0;
};

AiffDecoder::AiffDecoder(const std::filesystem::path& path)
    : AbstractAudioDecoder(path.string()), state_(std::make_unique<State>()) {
  const std::optional<std::string> defect = state_->Open(path);
  if (defect) {
    ReportUnsupported(*defect);
    return;
  }
  const auto& reader = *state_->reader;
  const double bits = reader.numChannels * reader.bitsPerSample * reader.sampleRate;
  SetFormat({static_cast<std::uint64_t>(std::max<juce::int64>(reader.lengthInSamples, 0)), reader.sampleRate,
             reader.numChannels, reader.bitsPerSample,
             static_cast<std::uint32_t>(std::min(bits, double{std::numeric_limits<std::uint32_t>::max()}))});
}

AiffDecoder::~AiffDecoder() = default;

bool AiffDecoder::SeekToFrame(std::uint64_t frame) {
  state_->position = frame;
  return true;
}

std::optional<std::uint64_t> AiffDecoder::DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) {
  State& state = *state_;
  const int frames = static_cast<int>(std::min<std::uint64_t>(maxFrames, kBlockFrames));
  float* channels[2] = {state.block[0].data(), state.block[1].data()};
  // JUCE scales integers by 2^-31 after widening them to 32 bits: exact for up to 24 bits.
  if (!state.reader->read(channels, static_cast<int>(state.ChannelsRead()), static_cast<juce::int64>(state.position),
                          frames)) {
    return std::nullopt;
  }
  WritePlanar(set, offset, channels, static_cast<std::uint64_t>(frames), state.ChannelsRead());
  state.position += static_cast<std::uint64_t>(frames);
  return static_cast<std::uint64_t>(frames);
}

}  // namespace velmor::audio
