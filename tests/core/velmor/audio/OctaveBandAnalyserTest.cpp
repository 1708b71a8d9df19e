#include "velmor/audio/OctaveBandAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmor::audio {
namespace {

TEST(OctaveBandAnalyserTest, ASineFillsTheBandOfItsFrequency) {
  struct Case {
    double frequency;
    std::size_t band;
  };
  for (const Case c : {Case{100, 0}, Case{250, 1}, Case{1000, 3}, Case{4000, 5}, Case{15000, 7}}) {
    SCOPED_TRACE(c.frequency);
    OctaveBandAnalyser analyser(512, 44100);
    ChannelBuffer buffer(1, 512 * 8);
    ChannelSet set = buffer.GetChannelSet();
    for (std::uint64_t i = 0; i < set.frameCount; ++i) {
      set.channels[0][i] = static_cast<float>(std::sin(2 * std::numbers::pi * c.frequency * i / 44100.0));
    }
    analyser.Process(set);
    const std::vector<float> energies = analyser.Energies();
    // The frames of 512 samples centred on 0, 512, ..., 3584: eight of them.
    ASSERT_EQ(energies.size(), 8u * 8);
    const float* frame = energies.data() + 8 * 4;
    const auto loudest = std::max_element(frame, frame + 8) - frame;
    EXPECT_EQ(static_cast<std::size_t>(loudest), c.band);
  }
}

TEST(OctaveBandAnalyserTest, BandColourIgnoresSilentBandsAndWeighsTheRest) {
  const float silent[8] = {};
  const BandRgb none = BandColour(silent);
  EXPECT_EQ(none.red, 0.0f);
  EXPECT_EQ(none.green, 0.0f);
  EXPECT_EQ(none.blue, 0.0f);
  float low[8] = {};
  low[0] = 1.0f;  // L = 9.21
  EXPECT_NEAR(BandColour(low).red, 0.018f * 9.21f * 9.21f, 1e-4);
  EXPECT_EQ(BandColour(low).blue, 0.0f);
}

}  // namespace
}  // namespace velmor::audio
