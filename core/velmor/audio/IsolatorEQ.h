#pragma once

#include <array>
#include <cstdint>

#include "velmor/audio/BiquadFilter.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/GainRamp.h"

namespace velmor::audio {

// The master channel's three-band isolator: a stereo signal split at 300 Hz and 4 kHz by
// second-order Linkwitz-Riley pairs into low, mid and high bands whose sum at unit gains is an
// all-pass copy of the input. Each band has a gain and a kill switch that move through ramps
// of 200 per second. Buffers are sized in Prepare; Process only copies, filters and mixes.
// Audio thread, except Prepare.
class IsolatorEQ {
 public:
  enum Band : std::size_t { kLow = 0, kMid = 1, kHigh = 2 };

  struct BandState {
    double gain = 1.0;
    bool kill = false;
    GainRamp ramp;
    ChannelBuffer buffer;  // the band's signal
  };

  IsolatorEQ();

  void Prepare(std::uint64_t blockSize, double sampleRate);
  // In place on a stereo set of at most the prepared block size.
  void Process(ChannelSet& set);
  // Ramps from the gain reached to the new gain, unless the band is killed (then only stored).
  void SetGain(Band band, double gain);
  // Ramps to 0 (on) or back to the stored gain (off).
  void SetKill(Band band, bool on);
  void SetGainImmediately(Band band, double gain);
  void SetKillImmediately(Band band, bool on);
  // Zeroes the states of the six filters.
  void Reset();
  // The bands take their end gains from the next block.
  void SkipRamps();

  const BandState& GetBand(Band band) const { return bands_[band]; }

 private:
  void RampBandTo(BandState& band, double target);
  std::array<BiquadFilter*, 6> Filters();

  static constexpr std::uint64_t kChannels = 2;
  std::array<ChannelBuffer, 4> scratch_;
  std::array<BandState, 3> bands_;
  BiquadFilter lowPass300_;
  BiquadFilter lowPass4000_;
  BiquadFilter highPass4000_;
  BiquadFilter highPass300_;
  BiquadFilter midLowPass4000_;
  BiquadFilter highHighPass4000_;
};

}  // namespace velmor::audio
