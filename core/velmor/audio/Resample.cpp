#include "velmor/audio/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

constexpr int kResolution = 410;  // table entries per unit distance: per zero crossing of the sinc
constexpr int kTapsPerSide = 10;
// The kernel spans 10 frames on each side; the last entry is the guard for interpolation.
constexpr std::size_t kTableSize = kResolution * kTapsPerSide + 2;
constexpr int kTaps = 2 * kTapsPerSide;
// How far below the Nyquist frequency of the output the sinc cuts off, as a fraction of it.
constexpr double kCutOffMargin = 0.03;

using Table = std::array<float, kTableSize>;

struct SincTables {
  Table window;  // raised-cosine half-window: 1 at the kernel's centre, 0 at 10 frames
  Table sinc;
};

SincTables BuildTables() {
  SincTables tables;
  for (std::size_t i = 0; i < kTableSize; ++i) {
    const double x = static_cast<double>(i);
    tables.window[i] = static_cast<float>((std::cos(std::numbers::pi * x / (kResolution * kTapsPerSide)) + 1.0) / 2.0);
    const double phase = std::numbers::pi * x / kResolution;
    tables.sinc[i] = i == 0 ? 1.0f : static_cast<float>(std::sin(phase) / phase);
  }
  return tables;
}

// Built at program start, before any audio thread runs, and only read after.
const SincTables kTables = BuildTables();

float Interpolate(const Table& table, std::int64_t index, float fraction) {
  const auto at = static_cast<std::size_t>(index);
  return (1.0f - fraction) * table[at] + fraction * table[at + 1];
}

// The sinc table's step per unit distance: the cut-off times 410, lowered when the positions
// advance by more than one frame per output frame.
std::int64_t SincStep(std::span<const double> positions, std::uint64_t frames) {
  double rate = 1.0;
  if (frames > 1) {
    const double step = std::abs(positions[frames - 1] - positions[0]) / static_cast<double>(frames - 1);
    if (step >= 1.0) rate = 1.0 / step;
  }
  return static_cast<std::int64_t>(std::floor(std::max(0.0, rate - kCutOffMargin) * kResolution));
}

// A table read at k · step ± offset for k = 0 … 10: every tap on one side shares the offset's
// fractional part. Taps before the position lie at k + offset, taps after it at k − offset.
struct TableOffset {
  std::int64_t before;  // whole part added for taps before
  float beforeFraction;
  std::int64_t after;  // whole part subtracted for taps after
  float afterFraction;
};

TableOffset OffsetOf(double offset) {
  const double down = std::floor(offset);
  const double up = std::ceil(offset);
  return {static_cast<std::int64_t>(down), static_cast<float>(offset - down), static_cast<std::int64_t>(up),
          static_cast<float>(up - offset)};
}

// The 20 tap weights of the frames floor(p) − 9 … floor(p) + 10, for a position whose
// fractional part is `fraction`.
std::array<float, kTaps> SincWeights(double fraction, std::int64_t sincStep) {
  const TableOffset window = OffsetOf(fraction * kResolution);
  const TableOffset sinc = OffsetOf(fraction * static_cast<double>(sincStep));
  std::array<float, kTaps> weights;
  for (std::int64_t k = 0; k < kTapsPerSide; ++k) {
    weights[static_cast<std::size_t>(kTapsPerSide - 1 - k)] =
        Interpolate(kTables.window, k * kResolution + window.before, window.beforeFraction) *
        Interpolate(kTables.sinc, k * sincStep + sinc.before, sinc.beforeFraction);
  }
  for (std::int64_t k = 1; k <= kTapsPerSide; ++k) {
    weights[static_cast<std::size_t>(kTapsPerSide - 1 + k)] =
        Interpolate(kTables.window, k * kResolution - window.after, window.afterFraction) *
        Interpolate(kTables.sinc, k * sincStep - sinc.after, sinc.afterFraction);
  }
  return weights;
}

// Marks the first `channels` channels of the set as holding sound.
void ClearSilentBits(ChannelSet& set, std::uint64_t channels) {
  set.silentMask &= channels >= 64 ? 0 : ~((std::uint64_t{1} << channels) - 1);
}

}  // namespace

void ResampleSinc(const ChannelSet& input, ChannelSet& output, std::span<const double> positions) {
  if (input.channelCount != 2 || output.channelCount != 2) {
    VELMOR_LOG_ERROR(Audio) << "Only stereo channel sets are currently supported by resampler.";
    return;
  }
  const std::int64_t sincStep = SincStep(positions, output.frameCount);
  for (std::uint64_t i = 0; i < output.frameCount; ++i) {
    const double whole = std::floor(positions[i]);
    const std::array<float, kTaps> weights = SincWeights(positions[i] - whole, sincStep);
    const std::int64_t first = static_cast<std::int64_t>(whole) - (kTapsPerSide - 1);
    const float* left = input.channels[0] + first;
    const float* right = input.channels[1] + first;
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    float sumWeights = 0.0f;
    for (std::size_t tap = 0; tap < kTaps; ++tap) {
      sumLeft += weights[tap] * left[tap];
      sumRight += weights[tap] * right[tap];
      sumWeights += weights[tap];
    }
    // Dividing by the weights' sum keeps unity gain at DC whatever the cut-off.
    output.channels[0][i] = sumLeft / sumWeights;
    output.channels[1][i] = sumRight / sumWeights;
  }
  ClearSilentBits(output, 2);
}

void ResampleCubic(const ChannelSet& input, ChannelSet& output, std::span<const double> positions) {
  if (input.channelCount != output.channelCount) {
    VELMOR_LOG_ERROR(Audio) << "Input and output channel count must be equal.";
    return;
  }
  for (std::uint64_t i = 0; i < output.frameCount; ++i) {
    const double whole = std::floor(positions[i]);
    const auto t = static_cast<float>(positions[i] - whole);
    const auto at = static_cast<std::int64_t>(whole);
    for (std::uint64_t c = 0; c < output.channelCount; ++c) {
      const float* x = input.channels[c] + at;
      const float before = x[-1];
      const float a = -0.5f * before + 1.5f * x[0] - 1.5f * x[1] + 0.5f * x[2];
      const float b = before - 2.5f * x[0] + 2.0f * x[1] - 0.5f * x[2];
      const float slope = 0.5f * (x[1] - before);
      output.channels[c][i] = ((a * t + b) * t + slope) * t + x[0];
    }
  }
  ClearSilentBits(output, output.channelCount);
}

}  // namespace velmor::audio
