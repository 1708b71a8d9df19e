#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "velmor/audio/SignalProcessor.h"

namespace velmor::audio {

// A second-order section after the Audio EQ Cookbook's formulas, in double precision, with
// cascaded stages per channel and a wet amount that blends the filtered signal into the dry
// one. Coefficients are recomputed lazily on the next block after a setter. Unstable
// coefficients disable the filter (one ERROR line) and it passes audio untouched until a
// stable recomputation.
class BiquadFilter : public SignalProcessor {
 public:
  enum class Type : std::int32_t {
    LowPass = 0,
    HighPass = 1,
    BandPassSkirt = 2,  // constant skirt gain, peak gain q
    BandPass = 3,       // constant 0 dB peak gain
    Notch = 4,
    AllPass = 5,
    Peaking = 6,
    LowShelf = 7,
    HighShelf = 8,
  };

  struct State {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  };

  struct Coefficients {
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
  };

  // stateCount = channels × cascaded stages (allocated here, on the main thread).
  BiquadFilter(Type type, std::uint64_t stateCount);

  void Prepare(std::uint64_t maxFrames, double sampleRate) override;
  void Process(ChannelSet& set) override;
  void Reset() override;
  void SkipRamps() override {}

  void SetFrequency(double hz);
  void SetQ(double q);
  void SetGain(double db);
  // Clears every state.
  void SetType(Type type);
  // 0 bypasses the filter, 1 outputs the filtered signal alone.
  void SetWet(double wet);
  // While on, the filter only lets its state follow the audio.
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  void ComputeCoefficients();

  Type GetType() const { return type_; }
  double GetFrequency() const { return frequency_; }
  double GetQ() const { return q_; }
  double GetWet() const { return wet_; }
  bool IsEnabled() const { return enabled_; }
  bool IsBypassed() const { return bypassed_; }
  const Coefficients& GetCoefficients() const { return coefficients_; }
  const std::vector<State>& GetStates() const { return states_; }

 private:
  void ProcessStage(float* samples, std::uint64_t frames, State& state) const;
  void FollowTransparently(const float* samples, std::uint64_t frames, State& state) const;

  Type type_;
  double frequency_ = 80.0;
  double q_ = 1.38;
  double gainDb_ = 0.0;
  double wet_ = 0.0;
  double sampleRate_ = 44100.0;
  Coefficients coefficients_;
  bool stale_ = true;
  bool enabled_ = true;
  std::vector<State> states_;
  bool bypassed_ = false;
  bool fullWet_ = false;
  bool transparent_ = false;
  double radiansPerHz_ = 0.0;
  double omega_ = 0.0;
};

}  // namespace velmor::audio
