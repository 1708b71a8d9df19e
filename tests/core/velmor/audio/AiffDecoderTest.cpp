#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/AiffDecoder.h"

namespace velmor::audio {
namespace {

using testing::AudioFixture;
using testing::ShellQuote;

class AiffDecoderTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AiffDecoderTest, DecodesAsTheWavItWasMadeFrom) {
  const auto wav = AudioFixture("s16.wav");
  // Under a name outside ASCII, which JUCE takes as UTF-8 only when told.
  const auto path = testing::MakeTestFolder("aiff") / (std::string("Tönë ♪.") + GetParam());
  std::filesystem::copy_file(AudioFixture(std::string("s16.") + GetParam()), path);
  AiffDecoder decoder(path);
  ASSERT_TRUE(decoder.IsValid());
  EXPECT_EQ(decoder.GetSampleRate(), 44100.0);
  EXPECT_EQ(decoder.GetLengthInFrames(), std::stoul(testing::RunCommand("soxi -s " + ShellQuote(wav))));
  EXPECT_EQ(decoder.GetChannelCount(), 2u);
  EXPECT_EQ(decoder.GetBitsPerSample(), 16u);
  EXPECT_EQ(decoder.GetBitRate(), 1'411'200u);
  const auto expected = testing::RawFloats("sox " + ShellQuote(wav) + " -t f32 -");
  const auto decoded = testing::DecodeAll(decoder, 3000);
  ASSERT_EQ(decoded.size(), expected.size());
  EXPECT_TRUE(decoded == expected);

  // A read after the end of the full read goes back.
  ChannelBuffer buffer(2, 1000);
  ChannelSet set = buffer.GetChannelSet();
  ASSERT_TRUE(decoder.Read(30'000, set));
  ASSERT_EQ(set.frameCount, 1000u);
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(set.channels[0][i], expected[2 * (30'000 + i)]);
    ASSERT_EQ(set.channels[1][i], expected[2 * (30'000 + i) + 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, AiffDecoderTest, ::testing::Values("aiff", "aifc"),
                         [](const auto& info) { return std::string(info.param); });

TEST(AiffDecoderBadInputTest, IsUnsupportedWithOneWarning) {
  const auto missing = testing::MakeTestFolder("aiff") / "missing.aiff";
  for (const auto& [path, defect] :
       {std::pair{AudioFixture("bad.wav"), "not an AIFF file"}, std::pair{missing, "the file cannot be opened"}}) {
    SCOPED_TRACE(path);
    testing::LogCapture log;
    AiffDecoder decoder(path);
    EXPECT_FALSE(decoder.IsValid());
    const auto warnings = log.Messages(logging::channel::Audio, logging::Severity::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with(std::string("Unsupported file: ") + defect)) << warnings[0];
  }
}

}  // namespace
}  // namespace velmor::audio
