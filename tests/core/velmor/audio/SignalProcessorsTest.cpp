#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/BiquadFilter.h"
#include "velmor/audio/ComboFilter.h"
#include "velmor/audio/Pan.h"
#include "velmor/audio/RiaaEmphasis.h"
#include "velmor/logging/LogChannel.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

constexpr double kRate = 48000.0;
constexpr std::uint64_t kBlock = 256;

// A stereo block whose channels hold value(channel, frame).
template <typename Value>
ChannelBuffer MakeBlock(std::uint64_t frames, Value value, std::uint64_t channels = 2) {
  ChannelBuffer buffer(channels, frames);
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t c = 0; c < channels; ++c) {
    for (std::uint64_t f = 0; f < frames; ++f) set.channels[c][f] = value(c, f);
  }
  return buffer;
}

float Noise(std::uint64_t channel, std::uint64_t frame) {
  return static_cast<float>(std::sin(0.37 * static_cast<double>(frame) + 1.7 * static_cast<double>(channel)) *
                            std::cos(0.011 * static_cast<double>(frame * frame % 977)));
}

std::vector<float> Samples(const ChannelSet& set, std::uint64_t channel) {
  return {set.channels[channel], set.channels[channel] + set.frameCount};
}

// The peak of a sine after the processor has settled, over blocks of kBlock frames.
double SettledPeak(SignalProcessor& processor, double frequency) {
  double peak = 0.0;
  std::uint64_t frame = 0;
  for (int block = 0; block < 40; ++block, frame += kBlock) {
    ChannelBuffer buffer = MakeBlock(kBlock, [&](std::uint64_t, std::uint64_t f) {
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(frame + f) / kRate));
    });
    ChannelSet set = buffer.GetChannelSet();
    processor.Process(set);
    if (block < 20) continue;
    for (const float sample : Samples(set, 0)) peak = std::max(peak, std::fabs(static_cast<double>(sample)));
  }
  return peak;
}

// |H| of normalised coefficients at a frequency.
double Magnitude(const BiquadFilter::Coefficients& k, double frequency) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / kRate);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2));
}

TEST(RiaaEmphasis, DeEmphasisStartsFromTheFirstSampleAndUndoesThePreEmphasisShape) {
  RiaaDeEmphasis de;
  de.Prepare(kBlock, kRate);
  ChannelBuffer constant = MakeBlock(kBlock, [](std::uint64_t, std::uint64_t) { return 0.5F; });
  ChannelSet set = constant.GetChannelSet();
  de.Process(set);
  EXPECT_EQ(set.channels[0][0], 0.0F) << "primed from the first sample: no step at the start";
  EXPECT_EQ(set.channels[1][0], 0.0F);

  // Pre-emphasis lifts the lows that de-emphasis lowers.
  RiaaPreEmphasis pre;
  pre.Prepare(kBlock, kRate);
  const double preLow = SettledPeak(pre, 100.0);
  pre.Reset();
  const double preHigh = SettledPeak(pre, 10000.0);
  EXPECT_LT(preHigh / preLow, 0.5);
  de.Reset();
  const double deLow = SettledPeak(de, 100.0);
  de.Reset();
  const double deHigh = SettledPeak(de, 10000.0);
  EXPECT_GT(deHigh / deLow, 2.0);
  EXPECT_NEAR(preHigh * deHigh / (preLow * deLow), 1.0, 0.01) << "the pair is flat";
}

TEST(Pan, CentreLeavesTheBlockAndAFullLeftRampFoldsTheRightChannelIn) {
  Pan pan;
  pan.Prepare(kBlock, kRate);
  ChannelBuffer original = MakeBlock(kBlock, Noise);
  ChannelBuffer block = MakeBlock(kBlock, Noise);
  ChannelSet set = block.GetChannelSet();
  pan.Process(set);
  EXPECT_EQ(Samples(set, 0), Samples(original.GetChannelSet(), 0));

  pan.SetTarget(-1.0);
  ChannelBuffer ramp = MakeBlock(1024, [](std::uint64_t c, std::uint64_t) { return c == 0 ? 0.25F : 0.5F; });
  ChannelSet rampSet = ramp.GetChannelSet();
  rampSet.silentMask = 2;
  pan.Process(rampSet);
  EXPECT_GT(rampSet.channels[1][0], 0.49F) << "the ramp starts at the centre";
  EXPECT_GT(rampSet.channels[1][958], 0.0F);
  EXPECT_EQ(rampSet.channels[1][959], 0.0F) << "full left after 960 frames (20 ms)";
  EXPECT_EQ(rampSet.channels[0][959], 0.75F) << "the right channel moved into the left, not dropped";
  EXPECT_EQ(rampSet.silentMask, 0u) << "each side may carry the other's signal";
}

struct ResponseCase {
  BiquadFilter::Type type;
  double gainDb;
  double frequency;  // where the closed form below holds
  double expected;   // |H| there, for q and gain as given
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase> {};

// Closed forms of the cookbook sections at 1 kHz with q = 2: a filter's measured response
// matches its coefficients', and the coefficients match these independent values.
TEST_P(BiquadResponse, MeasuredAndAnalyticMagnitudesAgree) {
  const ResponseCase& test = GetParam();
  BiquadFilter filter(test.type, 2);
  filter.Prepare(kBlock, kRate);
  filter.SetFrequency(1000.0);
  filter.SetQ(2.0);
  filter.SetGain(test.gainDb);
  filter.SetWet(1.0);
  filter.ComputeCoefficients();
  EXPECT_NEAR(Magnitude(filter.GetCoefficients(), test.frequency), test.expected, 1e-6);
  if (test.frequency > 0.0 && test.frequency < kRate / 2.0 - 1000.0) {
    EXPECT_NEAR(SettledPeak(filter, test.frequency), test.expected, 0.01 * std::max(1.0, test.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    CookbookRows, BiquadResponse,
    ::testing::Values(ResponseCase{BiquadFilter::Type::LowPass, 0, 1000, 2.0},
                      ResponseCase{BiquadFilter::Type::LowPass, 0, 0, 1.0},
                      ResponseCase{BiquadFilter::Type::HighPass, 0, 1000, 2.0},
                      ResponseCase{BiquadFilter::Type::HighPass, 0, kRate / 2, 1.0},
                      ResponseCase{BiquadFilter::Type::BandPassSkirt, 0, 1000, 2.0},
                      ResponseCase{BiquadFilter::Type::BandPass, 0, 1000, 1.0},
                      ResponseCase{BiquadFilter::Type::Notch, 0, 1000, 0.0},
                      ResponseCase{BiquadFilter::Type::AllPass, 0, 3000, 1.0},
                      ResponseCase{BiquadFilter::Type::Peaking, 6, 1000, 1.9952623149688795},
                      ResponseCase{BiquadFilter::Type::LowShelf, 6, 0, 1.9952623149688795},
                      ResponseCase{BiquadFilter::Type::LowShelf, 6, kRate / 2, 1.0},
                      ResponseCase{BiquadFilter::Type::HighShelf, -6, kRate / 2, 0.5011872336272722},
                      ResponseCase{BiquadFilter::Type::HighShelf, -6, 0, 1.0}));

TEST(BiquadFilter, WetAmountsAndANewFilterThatOutputsTheDrySignal) {
  BiquadFilter filter(BiquadFilter::Type::LowPass, 2);
  filter.Prepare(kBlock, kRate);
  ChannelBuffer original = MakeBlock(kBlock, Noise);
  ChannelBuffer block = MakeBlock(kBlock, Noise);
  ChannelSet set = block.GetChannelSet();
  filter.Process(set);
  EXPECT_EQ(Samples(set, 0), Samples(original.GetChannelSet(), 0)) << "wet 0 but not bypassed: the dry signal";
  EXPECT_NE(filter.GetStates()[0].y1, 0.0) << "its state follows the filter";

  filter.SetWet(0.5);
  filter.SetWet(0.0);
  filter.SetFrequency(500.0);
  const double a0 = filter.GetCoefficients().a0;
  filter.Process(set);
  EXPECT_EQ(Samples(set, 0), Samples(original.GetChannelSet(), 0));
  EXPECT_EQ(filter.GetCoefficients().a0, a0) << "a bypassed filter does not recompute";

  // Two cascaded stages per channel equal two filters in series.
  BiquadFilter cascade(BiquadFilter::Type::LowPass, 4);
  BiquadFilter first(BiquadFilter::Type::LowPass, 2);
  BiquadFilter second(BiquadFilter::Type::LowPass, 2);
  for (BiquadFilter* each : {&cascade, &first, &second}) {
    each->Prepare(kBlock, kRate);
    each->SetWet(1.0);
  }
  ChannelBuffer twice = MakeBlock(kBlock, Noise);
  ChannelSet twiceSet = twice.GetChannelSet();
  first.Process(twiceSet);
  second.Process(twiceSet);
  ChannelBuffer once = MakeBlock(kBlock, Noise);
  ChannelSet onceSet = once.GetChannelSet();
  onceSet.silentMask = 3;
  cascade.Process(onceSet);
  EXPECT_EQ(Samples(onceSet, 1), Samples(twiceSet, 1)) << "a stage must not reuse the first stage's state";
  EXPECT_EQ(onceSet.silentMask, 0u) << "a filter rings on after its input";
}

TEST(BiquadFilter, UnstableCoefficientsLogOnceAndPassAudioUntilAStableSetting) {
  const testing::LogCapture log;
  BiquadFilter filter(BiquadFilter::Type::LowPass, 2);
  filter.Prepare(kBlock, kRate);
  filter.SetWet(1.0);
  filter.SetFrequency(30000.0);
  ChannelBuffer original = MakeBlock(kBlock, Noise);
  ChannelBuffer block = MakeBlock(kBlock, Noise);
  ChannelSet set = block.GetChannelSet();
  {
    const logging::ScopedRealtimeThread renderThread;
    filter.Process(set);
    filter.Process(set);
  }
  EXPECT_TRUE(log.Lines().empty()) << "a render thread only queues its lines";
  logging::DrainRealtimeLog();
  EXPECT_EQ(Samples(set, 0), Samples(original.GetChannelSet(), 0));
  EXPECT_FALSE(filter.IsEnabled());
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            std::vector<std::string>{"Invalid filter coefficients, type = 0, sample_rate = 48000, frequency = 30000, "
                                     "q = 1.38, db_gain = 0"});

  filter.SetFrequency(1000.0);
  filter.Process(set);
  EXPECT_TRUE(filter.IsEnabled());
  EXPECT_NE(Samples(set, 0), Samples(original.GetChannelSet(), 0));
}

TEST(BiquadFilter, TransparentFilterOnlyFollowsTheAudio) {
  BiquadFilter filter(BiquadFilter::Type::HighPass, 2);
  filter.Prepare(kBlock, kRate);
  filter.SetWet(1.0);
  filter.SetTransparent(true);
  ChannelBuffer original = MakeBlock(kBlock, Noise);
  ChannelBuffer block = MakeBlock(kBlock, Noise);
  ChannelSet set = block.GetChannelSet();
  filter.Process(set);
  EXPECT_EQ(Samples(set, 1), Samples(original.GetChannelSet(), 1));
  const BiquadFilter::State& state = filter.GetStates()[1];
  EXPECT_EQ(state.x1, set.channels[1][kBlock - 1]);
  EXPECT_EQ(state.y2, set.channels[1][kBlock - 2]);
}

class ComboFilterTest : public ::testing::Test {
 protected:
  ComboFilterTest() { filter.Prepare(kBlock, kRate); }

  // Runs blocks of the given length until the filter's position stops moving; the frames taken.
  std::uint64_t RunUntilSettled(std::uint64_t frames) {
    std::uint64_t total = 0;
    for (int i = 0; i < 1000; ++i) {
      const double before = filter.GetPosition();
      ChannelBuffer block = MakeBlock(frames, Noise);
      ChannelSet set = block.GetChannelSet();
      filter.Process(set);
      if (filter.GetPosition() == before) break;
      total += frames;
    }
    return total;
  }

  ComboFilter filter;
};

TEST_F(ComboFilterTest, NeutralPositionPassesAudioUntouched) {
  ChannelBuffer original = MakeBlock(kBlock, Noise);
  ChannelBuffer block = MakeBlock(kBlock, Noise);
  ChannelSet set = block.GetChannelSet();
  filter.Process(set);
  EXPECT_EQ(Samples(set, 0), Samples(original.GetChannelSet(), 0));
  EXPECT_EQ(filter.GetLowPass().GetWet(), 0.0);
  EXPECT_EQ(filter.GetHighPass().GetWet(), 0.0);
}

TEST_F(ComboFilterTest, SweepsAtFiftyPositionsPerSecondWithTheWetAmountSmoothed) {
  filter.SetTargetPosition(1.0);
  ChannelBuffer first = MakeBlock(48, Noise);
  ChannelSet set = first.GetChannelSet();
  filter.Process(set);
  EXPECT_NEAR(filter.GetPosition(), 0.55, 1e-12);
  // Frame i takes the settings of the position i frames on, which ask for more wet than the
  // smoothing gives: the wet amount moves by at most 50 / rate per frame, from frame 1 on.
  const double step = 50.0 / kRate;
  EXPECT_NEAR(filter.GetHighPass().GetWet(), 47 * step, 1e-12);
  EXPECT_EQ(RunUntilSettled(48) + 48, 480u);
  EXPECT_EQ(filter.GetPosition(), 1.0);
  // The frames of the last block took the settings of positions short of the target; the
  // filter then takes those of the target itself.
  EXPECT_NEAR(filter.GetHighPass().GetFrequency(), 17000.0, 1e-6);
  EXPECT_NEAR(filter.GetHighPass().GetWet(), 1.0 - 433 * step, 1e-9) << "the wet amount is still fading in";
  for (int i = 0; i < 10; ++i) {
    ChannelBuffer block = MakeBlock(48, Noise);
    ChannelSet more = block.GetChannelSet();
    filter.Process(more);
  }
  EXPECT_EQ(filter.GetHighPass().GetWet(), 1.0);
}

TEST_F(ComboFilterTest, CrossingTheCentreCrossfadesForFiveMilliseconds) {
  filter.SetTargetPosition(0.45);
  RunUntilSettled(kBlock);
  filter.Reset();
  EXPECT_FALSE(filter.IsCrossfading());
  filter.SetTargetPosition(0.55);
  ChannelBuffer block = MakeBlock(64, Noise);
  ChannelSet set = block.GetChannelSet();
  filter.Process(set);
  EXPECT_TRUE(filter.IsCrossfading());
  for (int i = 0; i < 3; ++i) {
    ChannelBuffer next = MakeBlock(64, Noise);
    ChannelSet nextSet = next.GetChannelSet();
    filter.Process(nextSet);
    for (const float sample : Samples(nextSet, 0)) ASSERT_TRUE(std::isfinite(sample));
  }
  EXPECT_FALSE(filter.IsCrossfading()) << "240 frames at 48 kHz";

  filter.Prepare(kBlock, 96000.0);
  EXPECT_FALSE(filter.IsCrossfading()) << "a longer crossfade from Prepare starts none";
}

}  // namespace
}  // namespace velmor::audio
