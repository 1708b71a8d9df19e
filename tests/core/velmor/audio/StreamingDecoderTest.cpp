#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/ByteSource.h"
#include "velmor/audio/FFmpegDecoder.h"
#include "velmor/audio/FileInMemory.h"
#include "velmor/audio/Mp3Decoder.h"

namespace velmor::audio {
namespace {

using testing::AudioFixture;
using testing::ShellQuote;

using DecoderMaker = std::function<std::unique_ptr<AudioDecoder>(std::unique_ptr<ByteSource>)>;

std::unique_ptr<AudioDecoder> MakeMp3(std::unique_ptr<ByteSource> source) {
  return std::make_unique<Mp3Decoder>(std::move(source));
}

DecoderMaker MakeFFmpeg(std::string codecParameter = {}) {
  return [codecParameter](std::unique_ptr<ByteSource> source) -> std::unique_ptr<AudioDecoder> {
    return std::make_unique<FFmpegDecoder>(std::move(source), codecParameter);
  };
}

struct DecoderCase {
  const char* fixture;
  DecoderMaker make;
  std::uint32_t length;
  std::uint32_t bitRate;  // 0: not checked
  // The largest difference allowed from ffmpeg's own decode.
  float tolerance;
  // ... and of a read after a seek from the same frames of a read from the start.
  float seekTolerance;
};

void PrintTo(const DecoderCase& c, std::ostream* out) { *out << c.fixture; }

std::vector<DecoderCase> Cases() {
  return {
      // FFmpeg also reads LAME's gapless data (sox does not trim), but its synthesis filter
      // rounds differently from mpg123's: they differ by about 1.3e-6.
      {"t.mp3", MakeMp3, 44100, 320000, 1e-5f, 0},
      // The 1024 frames of AAC priming are left out through the edit list. After a seek, the
      // bands AAC fills with noise come from another point of the decoder's random sequence,
      // so only the order of that noise is allowed; one frame off would differ by up to 0.03.
      {"t.m4a", MakeFFmpeg(), 44100, 0, 1e-6f, 1e-3f},
      // ADTS states no priming: its length is whole AAC frames, counted over the packets.
      {"t.aac", MakeFFmpeg(), 46080, 0, 1e-6f, 1e-3f},
  };
}

std::unique_ptr<AudioDecoder> OpenFixture(const DecoderCase& c) {
  return c.make(OpenFileByteSource(AudioFixture(c.fixture)));
}

float MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float most = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

class StreamingDecoderTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(StreamingDecoderTest, DecodesExactlyItsLengthLikeFFmpeg) {
  const DecoderCase& c = GetParam();
  const auto decoder = OpenFixture(c);
  ASSERT_TRUE(decoder->IsValid());
  EXPECT_EQ(decoder->GetSampleRate(), 44100.0);
  EXPECT_EQ(decoder->GetChannelCount(), 2u);
  EXPECT_EQ(decoder->GetBitsPerSample(), 0u);
  EXPECT_EQ(decoder->GetLengthInFrames(), c.length);
  if (c.bitRate != 0) {
    EXPECT_EQ(decoder->GetBitRate(), c.bitRate);
  }
  EXPECT_GT(decoder->GetBitRate(), 0u);
  const std::vector<float> decoded = testing::DecodeAll(*decoder);
  ASSERT_EQ(decoded.size(), 2u * c.length);
  const std::vector<float> reference =
      testing::RawFloats("ffmpeg -v error -i " + ShellQuote(AudioFixture(c.fixture)) + " -f f32le -");
  ASSERT_GE(reference.size(), decoded.size());
  EXPECT_LE(MaxDifference(decoded, reference), c.tolerance);
}

TEST_P(StreamingDecoderTest, ReadsAtAnyFrameEqualTheSameSliceOfAFullRead) {
  const DecoderCase& c = GetParam();
  const std::vector<float> whole = testing::DecodeAll(*OpenFixture(c));
  ASSERT_EQ(whole.size(), 2u * c.length);
  const auto decoder = OpenFixture(c);
  // Far ahead, back to near the start, back to the start, then a read running off the end.
  for (const std::uint64_t start : {30000u, 1000u, 0u, 9000u, c.length - 100}) {
    ChannelBuffer buffer(2, 2048);
    ChannelSet set = buffer.GetChannelSet();
    ASSERT_TRUE(decoder->Read(start, set)) << start;
    ASSERT_EQ(set.frameCount, std::min<std::uint64_t>(2048, c.length - start));
    for (std::uint64_t i = 0; i < set.frameCount; ++i) {
      ASSERT_NEAR(set.channels[0][i], whole[2 * (start + i)], c.seekTolerance) << "frame " << start + i;
      ASSERT_NEAR(set.channels[1][i], whole[2 * (start + i) + 1], c.seekTolerance) << "frame " << start + i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamingDecoderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.fixture).substr(2); });

// A download written by another thread while the decoder already reads it.
TEST(StreamingDecoderMemoryTest, DecodesADownloadLikeTheFile) {
  struct MemoryCase {
    const char* fixture;
    const char* extension;
    DecoderMaker make;
  };
  for (const MemoryCase& c : {MemoryCase{"t.mp3", "MP3", MakeMp3}, MemoryCase{"t.aac", "AAC", MakeFFmpeg("aac")}}) {
    SCOPED_TRACE(c.fixture);
    std::ifstream in(AudioFixture(c.fixture), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    auto file = std::make_shared<FileInMemory>();
    file->SetExtension(c.extension);
    file->SetSize(bytes.size());
    std::thread writer([&] {
      for (std::size_t offset = 0; offset < bytes.size(); offset += 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        file->Write(bytes.data() + offset, std::min<std::size_t>(3000, bytes.size() - offset), offset);
      }
    });
    const auto fromMemory = c.make(OpenMemoryByteSource(file));
    const std::vector<float> decoded = testing::DecodeAll(*fromMemory);
    writer.join();
    EXPECT_TRUE(fromMemory->IsValid());
    EXPECT_EQ(decoded, testing::DecodeAll(*c.make(OpenFileByteSource(AudioFixture(c.fixture)))));
  }
}

// Writes `bytes` to a file of its own and returns its path.
std::filesystem::path WriteCopy(const std::string& name, const std::vector<char>& bytes) {
  const std::filesystem::path path = testing::MakeTestFolder("damaged") / name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<char> FixtureBytes(const std::string& fixture) {
  std::ifstream in(AudioFixture(fixture), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StreamingDecoderInputTest, NonAudioIsRefusedWithAWarning) {
  struct RefusedCase {
    const char* name;
    std::vector<char> bytes;
    DecoderMaker make;
  };
  const std::string text = "This is a text file, not a sound.\n";
  const std::vector<RefusedCase> cases = {
      {"text.mp3", {text.begin(), text.end()}, MakeMp3},
      {"wave.mp3", FixtureBytes("s16.wav"), MakeMp3},
      {"empty.mp3", {}, MakeMp3},
      {"text.m4a", {text.begin(), text.end()}, MakeFFmpeg()},
      {"video.mp4", FixtureBytes("video.mp4"), MakeFFmpeg()},
      // The index of the samples is at the end of the file.
      {"header.m4a", [] { auto b = FixtureBytes("t.m4a"); b.resize(b.size() / 2); return b; }(), MakeFFmpeg()},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    const auto decoder = c.make(OpenFileByteSource(WriteCopy(c.name, c.bytes)));
    EXPECT_FALSE(decoder->IsValid());
    const auto warnings = log.Messages(logging::channel::Audio, logging::Severity::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Unsupported file: ", 0), 0u) << warnings[0];
    ChannelBuffer buffer(2, 16);
    ChannelSet set = buffer.GetChannelSet();
    EXPECT_FALSE(decoder->Read(0, set));
    EXPECT_EQ(set.frameCount, 0u);
  }
  EXPECT_FALSE(Mp3Decoder(nullptr).IsValid());
  EXPECT_FALSE(FFmpegDecoder(nullptr, "").IsValid());
}

// Damage is either refused when the decoder is made or ends a read with one ERROR; a read
// never hangs, crashes or delivers more than the length.
TEST(StreamingDecoderInputTest, DamagedCopiesFailWithOneError) {
  struct DamageCase {
    const char* fixture;
    DecoderMaker make;
  };
  for (const DamageCase& c : {DamageCase{"t.mp3", MakeMp3}, DamageCase{"t.aac", MakeFFmpeg()},
                              DamageCase{"t.m4a", MakeFFmpeg()}}) {
    const std::vector<char> original = FixtureBytes(c.fixture);
    std::vector<char> truncated = original;
    truncated.resize(original.size() * 2 / 3);
    std::vector<char> garbage = original;
    for (std::size_t i = 0; i < 4000; ++i) garbage[original.size() / 2 + i] = static_cast<char>((i * 7919) % 251);
    for (const auto& [kind, bytes] : {std::pair{"truncated", truncated}, std::pair{"garbage", garbage}}) {
      SCOPED_TRACE(std::string(c.fixture) + " " + kind);
      testing::LogCapture log;
      const auto decoder = c.make(OpenFileByteSource(WriteCopy(std::string(kind) + "-" + c.fixture, bytes)));
      if (!decoder->IsValid()) continue;
      bool ok = true;
      std::uint64_t delivered = 0;
      ChannelBuffer buffer(2, 4096);
      for (std::uint64_t start = 0; ok && start < decoder->GetLengthInFrames(); start += 4096) {
        ChannelSet set = buffer.GetChannelSet();
        ok = decoder->Read(start, set);
        delivered += set.frameCount;
      }
      EXPECT_LE(delivered, decoder->GetLengthInFrames());
      EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error).size(), ok ? 0u : 1u);
      if (!ok) {
        // Later reads of the same file fail without another line.
        ChannelSet set = buffer.GetChannelSet();
        decoder->Read(decoder->GetLengthInFrames() - 1, set);
        EXPECT_LE(log.Messages(logging::channel::Audio, logging::Severity::Error).size(), 1u);
      }
    }
  }
}

}  // namespace
}  // namespace velmor::audio
