#pragma once

#include <array>

#include "velmor/audio/SignalProcessor.h"

namespace velmor::audio {

// The fixed pre-emphasis applied to audio before its derived data is stored in the audio
// cache, and the de-emphasis that undoes it on playback. Coefficients are computed in double
// precision and kept in single precision, so that stored data matches across machines.
class RiaaPreEmphasis : public SignalProcessor {
 public:
  void Prepare(std::uint64_t maxFrames, double sampleRate) override;
  void Process(ChannelSet& set) override;
  void Reset() override;
  void SkipRamps() override {}

 private:
  float k1_ = 0.0F, c1_ = 1.0F;
  float k2_ = 0.0F, c2_ = 1.0F;
  float k3_ = 0.0F, c3_ = 1.0F;
  std::array<float, 2> lowState_{};
  std::array<float, 2> highState_{};
};

class RiaaDeEmphasis : public SignalProcessor {
 public:
  void Prepare(std::uint64_t maxFrames, double sampleRate) override;
  // While the low state is to be primed (after Prepare or Reset) the block must hold a frame.
  void Process(ChannelSet& set) override;
  void Reset() override;
  void SkipRamps() override {}

 private:
  float k1_ = 0.0F, c1_ = 1.0F;
  float k2_ = 0.0F, c2_ = 1.0F;
  std::array<float, 2> lowState_{};
  std::array<float, 2> shelfState_{};
  bool primeLowState_ = true;
};

}  // namespace velmor::audio
