#pragma once

#include <cstdint>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// A self-contained DSP block owned by a node, a voice or a source. Made and destroyed on the
// main thread with its owner; Prepare, Process, Reset and SkipRamps run on the one render
// thread that holds the owner at a time, and never allocate, lock or log after Prepare.
// The processors here keep state for at most two channels: callers pass one or two.
class SignalProcessor {
 public:
  virtual ~SignalProcessor() = default;

  // Sizes buffers for blocks of up to maxFrames frames and computes the rate's coefficients.
  virtual void Prepare(std::uint64_t maxFrames, double sampleRate) = 0;
  // One block, in place.
  virtual void Process(ChannelSet& set) = 0;
  // Clears filter memories, delay lines and running ramps.
  virtual void Reset() = 0;
  // Ends parameter smoothing so that the next block runs at the target settings.
  virtual void SkipRamps() = 0;
};

}  // namespace velmor::audio
