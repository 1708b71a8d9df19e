#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/Resample.h"
#include "velmor/logging/ErrorHook.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using Resampler = void (*)(const ChannelSet&, ChannelSet&, std::span<const double>);

// The frames both kernels may read on either side of the positions asked for.
constexpr std::uint64_t kMargin = 10;
constexpr double kRate = 48000.0;

// Input frames [0, frames) held with kMargin frames of history and look-ahead, each channel
// holding value(channel, frame), so that positions p of the signal are read at p + kMargin.
class Signal {
 public:
  template <typename Value>
  Signal(std::uint64_t channels, std::uint64_t frames, Value value) : buffer_(channels, frames + 2 * kMargin) {
    ChannelSet set = buffer_.GetChannelSet();
    for (std::uint64_t c = 0; c < channels; ++c) {
      for (std::uint64_t f = 0; f < set.frameCount; ++f) {
        set.channels[c][f] = value(c, static_cast<double>(f) - static_cast<double>(kMargin));
      }
    }
  }
  ChannelSet Set() { return buffer_.GetChannelSet(); }

 private:
  ChannelBuffer buffer_;
};

float Sine(double frequency, double frame) {
  return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * frame / kRate));
}

// Positions from `first` on by `step`, shifted into the margin-padded input.
std::vector<double> Positions(double first, double step, std::uint64_t count) {
  std::vector<double> positions(count);
  for (std::uint64_t i = 0; i < count; ++i) positions[i] = static_cast<double>(kMargin) + first + step * i;
  return positions;
}

// What `resample` makes of the input at the positions, one frame per position.
ChannelBuffer Resampled(Resampler resample, Signal& input, const std::vector<double>& positions) {
  ChannelBuffer out(input.Set().channelCount, positions.size());
  ChannelSet output = out.GetChannelSet();
  resample(input.Set(), output, positions);
  return out;
}

double Rms(const float* samples, std::uint64_t count) {
  double sum = 0.0;
  for (std::uint64_t i = 0; i < count; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / count);
}

struct ResamplerCase {
  const char* name;
  Resampler resample;
};

class ResampleTest : public ::testing::TestWithParam<ResamplerCase> {};

// Whatever the step and direction, the weights are normalised, so a constant stays that
// constant (the sinc decimating by 40 weights its taps by the window alone).
TEST_P(ResampleTest, AConstantStaysTheSameConstantAtAnyStep) {
  Signal input(2, 2000, [](std::uint64_t c, double) { return c == 0 ? 0.25f : -0.75f; });
  for (const double step : {0.37, 1.0, 2.0, 40.0, -0.7}) {
    ChannelBuffer out = Resampled(GetParam().resample, input, Positions(step < 0 ? 1000.0 : 0.0, step, 48));
    const ChannelSet output = out.GetChannelSet();
    for (std::uint64_t f = 0; f < 48; ++f) {
      ASSERT_NEAR(output.channels[0][f], 0.25f, 1e-5) << "step " << step << " frame " << f;
      ASSERT_NEAR(output.channels[1][f], -0.75f, 1e-5) << "step " << step << " frame " << f;
    }
  }
}

// A 1 kHz sine read at the positions of 44.1 kHz, forwards and backwards, is the same sine at
// those positions.
TEST_P(ResampleTest, ASineResampledStaysThatSine) {
  Signal input(2, 3000, [](std::uint64_t c, double frame) { return Sine(c == 0 ? 1000.0 : 1500.0, frame); });
  for (const double step : {kRate / 44100.0, -kRate / 44100.0}) {
    const double first = step < 0 ? 2900.0 : 0.25;
    ChannelBuffer out = Resampled(GetParam().resample, input, Positions(first, step, 2048));
    const ChannelSet output = out.GetChannelSet();
    for (std::uint64_t f = 0; f < 2048; ++f) {
      const double at = first + step * f;
      ASSERT_NEAR(output.channels[0][f], Sine(1000.0, at), 5e-4) << "step " << step << " frame " << f;
      ASSERT_NEAR(output.channels[1][f], Sine(1500.0, at), 5e-4) << "step " << step << " frame " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, ResampleTest,
                         ::testing::Values(ResamplerCase{"Sinc", &ResampleSinc},
                                           ResamplerCase{"Cubic", &ResampleCubic}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cubic passes through its input frames; the sinc low-passes them at 397/410 of the
// Nyquist frequency, which leaves a tone well below it as it was.
TEST(Resample, WholePositionsReproduceTheInput) {
  Signal input(2, 600, [](std::uint64_t c, double frame) { return Sine(c == 0 ? 440.0 : 3000.0, frame) + 0.1f; });
  ChannelBuffer cubic = Resampled(&ResampleCubic, input, Positions(0.0, 1.0, 512));
  ChannelBuffer sinc = Resampled(&ResampleSinc, input, Positions(0.0, 1.0, 512));
  const ChannelSet cubicSet = cubic.GetChannelSet();
  const ChannelSet sincSet = sinc.GetChannelSet();
  const ChannelSet source = input.Set();
  for (std::uint64_t c = 0; c < 2; ++c) {
    for (std::uint64_t f = 0; f < 512; ++f) {
      ASSERT_EQ(cubicSet.channels[c][f], source.channels[c][f + kMargin]) << c << " " << f;
      ASSERT_NEAR(sincSet.channels[c][f], source.channels[c][f + kMargin], 5e-4) << c << " " << f;
    }
  }
}

// Stepping by 2 halves the output's Nyquist frequency, and the sinc's cut-off follows (to
// 192/410), so that a tone above the new Nyquist does not fold back as an alias; a single
// output frame keeps the full band.
TEST(Resample, TheSincCutOffFollowsTheStep) {
  auto rmsAtStep = [](double frequency, double step, std::uint64_t frames) {
    Signal input(2, 4200, [frequency](std::uint64_t, double frame) { return Sine(frequency, frame); });
    ChannelBuffer out = Resampled(&ResampleSinc, input, Positions(0.5, step, frames));
    return Rms(out.GetChannelSet().channels[0], frames);
  };
  const double full = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(rmsAtStep(2000.0, 2.0, 2048), full, 0.01);
  EXPECT_LT(rmsAtStep(18000.0, 2.0, 2048), 0.01 * full);
  EXPECT_NEAR(rmsAtStep(18000.0, 1.0, 2048), full, 0.02);

  // One frame: the step is undefined and the full band stays.
  Signal input(2, 100, [](std::uint64_t, double frame) { return Sine(18000.0, frame); });
  ChannelBuffer pair = Resampled(&ResampleSinc, input, Positions(20.5, 2.0, 2));
  ChannelBuffer single = Resampled(&ResampleSinc, input, Positions(20.5, 2.0, 1));
  const float singleValue = single.GetChannelSet().channels[0][0];
  EXPECT_NEAR(singleValue, Sine(18000.0, 20.5), 5e-3);
  EXPECT_GT(std::abs(pair.GetChannelSet().channels[0][0] - singleValue), 0.05);
}

TEST(Resample, WrongChannelCountsLogAnErrorAndLeaveTheOutputAlone) {
  struct Case {
    Resampler resample;
    std::uint64_t inputChannels;
    std::uint64_t outputChannels;
    const char* message;
  };
  const Case cases[] = {
      {&ResampleSinc, 1, 1, "Only stereo channel sets are currently supported by resampler."},
      {&ResampleSinc, 6, 6, "Only stereo channel sets are currently supported by resampler."},
      {&ResampleSinc, 2, 1, "Only stereo channel sets are currently supported by resampler."},
      {&ResampleCubic, 2, 1, "Input and output channel count must be equal."},
      {&ResampleCubic, 6, 2, "Input and output channel count must be equal."},
  };
  for (const Case& c : cases) {
    Signal input(c.inputChannels, 64, [](std::uint64_t, double) { return 0.5f; });
    ChannelBuffer out(c.outputChannels, 32);
    ChannelSet output = out.GetChannelSet();
    for (std::uint64_t ch = 0; ch < c.outputChannels; ++ch) std::fill_n(output.channels[ch], 32, 7.0f);
    output.silentMask = ChannelSet::kAllSilent;
    velmor::testing::LogCapture log;
    {
      const logging::ScopedErrorHookSuppression expected;
      c.resample(input.Set(), output, Positions(0.0, 1.0, 32));
    }
    EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Error), std::vector<std::string>{c.message});
    for (std::uint64_t ch = 0; ch < c.outputChannels; ++ch) {
      EXPECT_TRUE(std::all_of(output.channels[ch], output.channels[ch] + 32, [](float v) { return v == 7.0f; }));
    }
    EXPECT_EQ(output.silentMask, ChannelSet::kAllSilent);
  }
}

// Any channel count, each channel interpolated on its own.
TEST(Resample, TheCubicTakesMonoAndSixChannels) {
  for (const std::uint64_t channels : {1u, 6u}) {
    Signal input(channels, 64, [](std::uint64_t c, double frame) { return static_cast<float>(c + 1) * frame; });
    ChannelBuffer out(channels, 3);
    ChannelSet output = out.GetChannelSet();
    output.silentMask = ChannelSet::kAllSilent;
    ResampleCubic(input.Set(), output, Positions(3.0, 1.75, 3));
    for (std::uint64_t c = 0; c < channels; ++c) {
      // A straight line stays straight under Catmull-Rom.
      EXPECT_FLOAT_EQ(output.channels[c][0], (c + 1) * 3.0f);
      EXPECT_FLOAT_EQ(output.channels[c][1], (c + 1) * 4.75f);
      EXPECT_FLOAT_EQ(output.channels[c][2], (c + 1) * 6.5f);
    }
    EXPECT_FALSE(output.IsSilent());
  }
}

}  // namespace
}  // namespace velmor::audio
