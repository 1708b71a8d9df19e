#pragma once

#include <cstdint>

#include "velmor/audio/BiquadFilter.h"
#include "velmor/audio/SignalProcessor.h"

namespace velmor::audio {

// The channel strip's one-knob filter: a resonant low-pass below the centre position, a
// high-pass above it, nothing at the centre. The position sweeps towards its target at a
// fixed rate and a 5 ms crossfade hides the switch of sides across the centre. Takes sets of
// at most two channels. Idle work is skipped: a neutral filter costs nothing, a steady one a
// single biquad pass; only a moving position, a fading wet amount or a crossfade goes frame
// by frame.
class ComboFilter : public SignalProcessor {
 public:
  // The targets derived from a position.
  struct Settings {
    double highPassQ;
    double highPassFrequency;
    double highPassWet;
    double lowPassQ;
    double lowPassFrequency;
    double lowPassWet;
  };

  ComboFilter();

  void Prepare(std::uint64_t maxFrames, double sampleRate) override;
  void Process(ChannelSet& set) override;
  void Reset() override;
  // Wet amounts follow the settings at once until the next Prepare.
  void SkipRamps() override { mixSmoothing_ = false; }

  // 0 (full low-pass) to 1 (full high-pass), 0.5 neutral.
  void SetTargetPosition(double position) { targetPosition_ = position; }
  // Values a position does not name keep the filters' present ones.
  Settings ComputeSettings(double position) const;
  void ApplySettings(const Settings& settings);

  double GetPosition() const { return position_; }
  const BiquadFilter& GetLowPass() const { return lowPass_; }
  const BiquadFilter& GetHighPass() const { return highPass_; }
  bool IsCrossfading() const { return crossfadePosition_ < crossfadeLength_; }

 private:
  double NextPosition(std::uint64_t frames) const;
  void ProcessFrameByFrame(ChannelSet& set, double next);
  Settings SmoothedWet(double rate);
  // The settings of the position reached, the wet amounts left where smoothing has them (a
  // smoothing step of 0).
  void ApplyPositionSettings();
  void BlendCrossfade(ChannelSet& set, const ChannelSet& scratch, std::uint64_t startPosition);

  double lowPassMinFrequency_ = 80.0;
  double lowPassMaxFrequency_ = 17000.0;
  double highPassMinFrequency_ = 60.0;
  double highPassMaxFrequency_ = 17000.0;
  double resonantQ_ = static_cast<double>(1.38F);
  double flatQ_ = static_cast<double>(0.4F);
  double sampleRate_ = 0.0;
  double position_ = 0.5;
  double targetPosition_ = 0.5;
  double sweepRate_ = 50.0;
  std::uint64_t channelCount_ = 2;
  bool mixSmoothing_ = false;
  bool mixFading_ = true;
  Settings settings_{};
  bool crossfadeFromLowPass_ = false;
  BiquadFilter lowPass_;
  BiquadFilter highPass_;
  ChannelBuffer scratch_;
  ChannelSet scratchSet_;
  std::uint64_t crossfadeLength_ = 0;
  std::uint64_t crossfadePosition_ = 0;
};

}  // namespace velmor::audio
