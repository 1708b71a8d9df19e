#pragma once

#include <cstdint>

#include "velmor/audio/DelayLine.h"

namespace velmor::audio {

// Delays one channel by whole frames and changes the delay without a click: a new delay comes
// in through a 3 ms linear crossfade from the old read position, once enough audio has been
// written to fill it. One per channel in the delay-line node and the renderer's latency
// compensation. Configure and SetMaxDelay take memory (preparation); the rest runs on the
// audio thread without allocating.
class CrossfadingDelayLine {
 public:
  // An empty line at delay 0 that moves to targetDelay once blockSize + targetDelay frames are
  // written.
  void Configure(std::uint64_t targetDelay, std::uint64_t maxDelay, std::uint64_t blockSize, double sampleRate);
  // Grows or shrinks the line keeping its newest frames; nothing when the maximum is below a
  // delay in use.
  void SetMaxDelay(std::uint64_t maxDelay, std::uint64_t blockSize);
  // Starts the crossfade at once when none runs and enough frames are written; else it waits.
  void SetTargetDelay(std::uint64_t delay);

  void Write(const float* samples, std::uint64_t count);
  // The count frames delayed by the delay in force, crossfaded while a crossfade runs. A caller
  // writes a block and then reads as many frames.
  void Read(float* out, std::uint64_t count) const;

  std::uint64_t GetTargetDelay() const { return targetDelay_; }
  std::uint64_t GetDelay() const { return delay_; }
  std::uint64_t GetFadeLength() const { return fadeLength_; }
  bool IsCrossfading() const { return fadePosition_ < fadeLength_; }

 private:
  void StartPendingFade(std::uint64_t count);
  void StartFade();
  float FrameAt(std::uint64_t delay, std::uint64_t i, std::uint64_t count) const;

  std::uint64_t targetDelay_ = 0;
  std::uint64_t delay_ = 0;
  std::uint64_t previousDelay_ = 0;
  std::uint64_t fadeLength_ = 0;
  std::uint64_t fadePosition_ = 0;
  DelayLine line_;
  std::uint64_t writtenFrames_ = 0;
  std::uint64_t blockSize_ = 0;
};

}  // namespace velmor::audio
