#include "velmor/audio/BiquadFilter.h"

#include <cmath>

#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kStabilityLimit = 0.9999999999999998;

// The unnormalised cookbook row of the type; false for a value outside the table.
bool CookbookRow(BiquadFilter::Type type, double w, double q, double gainDb, BiquadFilter::Coefficients& row) {
  const double cs = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a = std::pow(10.0, gainDb / 40.0);
  const double shelf = 2.0 * std::sqrt(a) * alpha;
  using Type = BiquadFilter::Type;
  switch (type) {
    case Type::LowPass:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, (1.0 - cs) / 2.0, 1.0 - cs, (1.0 - cs) / 2.0};
      return true;
    case Type::HighPass:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, (1.0 + cs) / 2.0, -(1.0 + cs), (1.0 + cs) / 2.0};
      return true;
    case Type::BandPassSkirt:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, q * alpha, 0.0, -q * alpha};
      return true;
    case Type::BandPass:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, alpha, 0.0, -alpha};
      return true;
    case Type::Notch:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, 1.0, -2.0 * cs, 1.0};
      return true;
    case Type::AllPass:
      row = {1.0 + alpha, -2.0 * cs, 1.0 - alpha, 1.0 - alpha, -2.0 * cs, 1.0 + alpha};
      return true;
    case Type::Peaking:
      row = {1.0 + alpha / a, -2.0 * cs, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cs, 1.0 - alpha * a};
      return true;
    case Type::LowShelf:
      row = {(a + 1.0) + (a - 1.0) * cs + shelf, -2.0 * ((a - 1.0) + (a + 1.0) * cs), (a + 1.0) + (a - 1.0) * cs - shelf,
             a * ((a + 1.0) - (a - 1.0) * cs + shelf), 2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
             a * ((a + 1.0) - (a - 1.0) * cs - shelf)};
      return true;
    case Type::HighShelf:
      row = {(a + 1.0) - (a - 1.0) * cs + shelf, 2.0 * ((a - 1.0) - (a + 1.0) * cs), (a + 1.0) - (a - 1.0) * cs - shelf,
             a * ((a + 1.0) + (a - 1.0) * cs + shelf), -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
             a * ((a + 1.0) + (a - 1.0) * cs - shelf)};
      return true;
  }
  return false;
}

}  // namespace

BiquadFilter::BiquadFilter(Type type, std::uint64_t stateCount) : type_(type), states_(stateCount) {}

void BiquadFilter::Prepare(std::uint64_t, double sampleRate) {
  sampleRate_ = sampleRate;
  radiansPerHz_ = 8.0 * std::atan(1.0) / sampleRate;
  omega_ = radiansPerHz_ * frequency_;
  stale_ = true;
}

void BiquadFilter::Reset() {
  for (State& state : states_) state = State{};
}

void BiquadFilter::SetFrequency(double hz) {
  frequency_ = hz;
  omega_ = hz * radiansPerHz_;
  stale_ = true;
}

void BiquadFilter::SetQ(double q) {
  q_ = q;
  stale_ = true;
}

void BiquadFilter::SetGain(double db) {
  gainDb_ = db;
  stale_ = true;
}

void BiquadFilter::SetType(Type type) {
  Reset();
  type_ = type;
  stale_ = true;
}

void BiquadFilter::SetWet(double wet) {
  if (wet == wet_) return;
  wet_ = wet;
  bypassed_ = std::fabs(wet) < kEpsilon;
  fullWet_ = std::fabs(wet - 1.0) < kEpsilon;
}

void BiquadFilter::ComputeCoefficients() {
  Coefficients row;
  if (CookbookRow(type_, omega_, q_, gainDb_, row)) {
    coefficients_ = {row.a0,          row.a1 / row.a0, row.a2 / row.a0,
                     row.b0 / row.a0, row.b1 / row.a0, row.b2 / row.a0};
  }
  stale_ = false;
  const double a2 = coefficients_.a2;
  enabled_ = !(a2 > kStabilityLimit || a2 < -kStabilityLimit);
  if (!enabled_) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Invalid filter coefficients" << ", type = " << static_cast<std::int32_t>(type_)
                            << ", sample_rate = " << sampleRate_ << ", frequency = " << frequency_ << ", q = " << q_
                            << ", db_gain = " << gainDb_;
  }
}

void BiquadFilter::Process(ChannelSet& set) {
  if (bypassed_ || set.channelCount == 0) return;
  if (stale_) ComputeCoefficients();
  if (!enabled_) return;
  const std::uint64_t stages = states_.size() / set.channelCount;
  for (std::uint64_t c = 0; c < set.channelCount; ++c) {
    for (std::uint64_t s = 0; s < stages; ++s) {
      State& state = states_[c * stages + s];
      if (transparent_) {
        FollowTransparently(set.channels[c], set.frameCount, state);
      } else {
        ProcessStage(set.channels[c], set.frameCount, state);
      }
    }
    // A filter rings on after its input falls silent.
    if (stages > 0 && !transparent_) set.silentMask &= ~(std::uint64_t{1} << c);
  }
}

void BiquadFilter::ProcessStage(float* samples, std::uint64_t frames, State& state) const {
  const Coefficients& k = coefficients_;
  double x1 = state.x1, x2 = state.x2, y1 = state.y1, y2 = state.y2;
  for (std::uint64_t i = 0; i < frames; ++i) {
    const double x = samples[i];
    const double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    samples[i] = static_cast<float>(fullWet_ ? y : x + (y - x) * wet_);
  }
  state = {x1, x2, y1, y2};
}

void BiquadFilter::FollowTransparently(const float* samples, std::uint64_t frames, State& state) const {
  if (frames == 0) return;
  state.x1 = state.y1 = samples[frames - 1];
  if (frames >= 2) state.x2 = state.y2 = samples[frames - 2];
}

}  // namespace velmor::audio
