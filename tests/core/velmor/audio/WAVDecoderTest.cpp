#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/WAVDecoder.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using testing::AudioFixture;
using testing::DecodeAll;
using testing::LogCapture;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// What sox decodes the file to, as interleaved stereo (a mono file on both sides).
std::vector<float> SoxStereo(const std::filesystem::path& path, std::uint32_t channels) {
  const std::vector<float> samples = testing::RawFloats("sox " + testing::ShellQuote(path) + " -t f32 -");
  if (channels == 2) return samples;
  std::vector<float> stereo;
  for (const float sample : samples) stereo.insert(stereo.end(), {sample, sample});
  return stereo;
}

// Frames [start, start + frames) of interleaved stereo.
std::vector<float> Slice(const std::vector<float>& all, std::uint64_t start, std::uint64_t frames) {
  return {all.begin() + static_cast<std::ptrdiff_t>(2 * start),
          all.begin() + static_cast<std::ptrdiff_t>(2 * (start + frames))};
}

std::vector<float> ReadPairs(WAVDecoder& decoder, std::uint64_t start, std::uint64_t frames, bool expectOk = true) {
  ChannelBuffer buffer(2, frames);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_EQ(decoder.Read(start, set), expectOk);
  std::vector<float> pairs;
  for (std::uint64_t i = 0; i < set.frameCount; ++i)
    pairs.insert(pairs.end(), {set.channels[0][i], set.channels[1][i]});
  for (std::uint64_t i = set.frameCount; i < frames; ++i) {
    EXPECT_EQ(buffer.GetChannelSet().channels[0][i], 0.0f);
    EXPECT_EQ(buffer.GetChannelSet().channels[1][i], 0.0f);
  }
  return pairs;
}

struct FixtureCase {
  const char* fixture;
  std::uint32_t channels;
  std::uint32_t bits;
  std::uint32_t bitRate;
};

TEST(WAVDecoderTest, DecodesTheFixturesAsSoxDoes) {
  for (const FixtureCase& c : {FixtureCase{"s16.wav", 2, 16, 1'411'200}, FixtureCase{"s24.wav", 2, 24, 2'116'800},
                               FixtureCase{"f32.wav", 2, 32, 2'822'400}, FixtureCase{"mono.wav", 1, 16, 705'600},
                               FixtureCase{"u8.wav", 2, 8, 705'600}}) {
    SCOPED_TRACE(c.fixture);
    const std::filesystem::path path = AudioFixture(c.fixture);
    WAVDecoder decoder(path);
    ASSERT_TRUE(decoder.IsValid());
    EXPECT_EQ(decoder.GetSampleRate(), 44100.0);
    EXPECT_EQ(decoder.GetLengthInFrames(), 44100u);
    EXPECT_EQ(decoder.GetChannelCount(), c.channels);
    EXPECT_EQ(decoder.GetBitsPerSample(), c.bits);
    EXPECT_EQ(decoder.GetBitRate(), c.bitRate);
    EXPECT_EQ(DecodeAll(decoder, 44100), SoxStereo(path, c.channels));
  }
}

TEST(WAVDecoderTest, RefusesUnsupportedFilesWithTheWarning) {
  const std::filesystem::path missing = testing::MakeTestFolder("wav-missing") / "none.wav";
  const std::string prefix = "Unsupported file : This file ";
  for (const auto& [path, warning] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {AudioFixture("bad.wav"), prefix + "has invalid RIFF ID"},
           {AudioFixture("s16-192k.wav"), prefix + "has an unsupported sample rate of 192000 Hz"},
           {AudioFixture("s32.wav"), prefix + "has unsupported 32-bit integer PCM samples"},
           {missing, prefix + "could not be read"},
           {missing.parent_path(), prefix + "could not be read"},
       }) {
    SCOPED_TRACE(path);
    const LogCapture log;
    WAVDecoder decoder(path);
    EXPECT_FALSE(decoder.IsValid());
    EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Warning),
              std::vector<std::string>{warning + " (" + path.string() + ")"});
    EXPECT_TRUE(ReadPairs(decoder, 0, 16, false).empty());
  }
}

TEST(WAVDecoderTest, ReadsAnyFrameRangeAsTheSameSliceOfAFullRead) {
  WAVDecoder decoder(AudioFixture("s16.wav"));
  const std::vector<float> full = DecodeAll(decoder);
  ASSERT_EQ(full.size(), 2u * 44100);
  EXPECT_EQ(ReadPairs(decoder, 30000, 5000), Slice(full, 30000, 5000));
  EXPECT_EQ(ReadPairs(decoder, 35000, 5000), Slice(full, 35000, 5000));  // follows on without a seek
  EXPECT_EQ(ReadPairs(decoder, 100, 300), Slice(full, 100, 300));        // back again
  EXPECT_EQ(ReadPairs(decoder, 44000, 4096), Slice(full, 44000, 100));   // the rest is zeroed
  EXPECT_TRUE(ReadPairs(decoder, 44100, 64).empty());
  EXPECT_TRUE(ReadPairs(decoder, 1'000'000'000'000, 64).empty());
}

TEST(WAVDecoderTest, DamagedSizesReadWhatTheFileHolds) {
  const std::string wav = ReadFileBytes(AudioFixture("s16.wav"));
  const std::size_t data = wav.find("data");
  ASSERT_NE(data, std::string::npos);
  WAVDecoder whole(AudioFixture("s16.wav"));
  const std::vector<float> full = DecodeAll(whole);
  const std::filesystem::path folder = testing::MakeTestFolder("wav-damaged");

  WriteFileBytes(folder / "cut.wav", wav.substr(0, data + 8 + 4 * 20000 + 3));
  WAVDecoder cut(folder / "cut.wav");
  ASSERT_TRUE(cut.IsValid());
  EXPECT_EQ(cut.GetLengthInFrames(), 20000u);
  EXPECT_EQ(DecodeAll(cut), Slice(full, 0, 20000));

  std::string huge = wav;
  huge.replace(data + 4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  WriteFileBytes(folder / "huge.wav", huge);
  WAVDecoder claimed(folder / "huge.wav");
  ASSERT_TRUE(claimed.IsValid());
  EXPECT_EQ(claimed.GetLengthInFrames(), 44100u);
  EXPECT_EQ(DecodeAll(claimed), full);
}

TEST(WAVDecoderTest, AFileCutWhileOpenDeliversWhatItHadWithOneError) {
  const std::filesystem::path path = testing::MakeTestFolder("wav-shrinking") / "s16.wav";
  std::filesystem::copy_file(AudioFixture("s16.wav"), path);
  WAVDecoder decoder(path);
  const std::vector<float> full = DecodeAll(decoder);
  const std::uint64_t dataStart = ReadFileBytes(path).find("data") + 8;
  std::filesystem::resize_file(path, dataStart + 4 * 10000);
  const LogCapture log;
  EXPECT_EQ(ReadPairs(decoder, 9000, 4096, false), Slice(full, 9000, 1000));
  EXPECT_TRUE(ReadPairs(decoder, 20000, 4096, false).empty());
  EXPECT_EQ(ReadPairs(decoder, 5000, 1000), Slice(full, 5000, 1000));
  EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Error),
            std::vector<std::string>{"Failed to read wav, stream error. (" + path.string() + ")"});
}

}  // namespace
}  // namespace velmor::audio
