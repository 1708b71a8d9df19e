#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <thread>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/FileInMemory.h"
#include "velmor/audio/FlacDecoder.h"
#include "velmor/audio/OggVorbisDecoder.h"

namespace velmor::audio {
namespace {

using namespace std::chrono_literals;
using logging::Severity;
using testing::AudioFixture;
using testing::LogCapture;
using testing::ShellQuote;

std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Decoder>
std::unique_ptr<AudioDecoder> OpenFile(const std::filesystem::path& path) {
  return std::make_unique<Decoder>(OpenFileByteSource(path));
}

struct Format {
  const char* fixture;
  std::unique_ptr<AudioDecoder> (*open)(const std::filesystem::path&);
  double sampleRate;
  // The largest difference from sox's decode: none for a lossless format.
  float tolerance;
  std::uint64_t farFrame;
  // The file that the damaged copies are made of: its middle must hold audio data.
  const char* damagedFixture;
  // Whether a truncated copy is a shorter stream, as Ogg has no stated length and a page
  // that is cut off is not counted.
  bool truncatedIsShorter;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.fixture; }

class CompressedDecoderTest : public ::testing::TestWithParam<Format> {};

TEST_P(CompressedDecoderTest, DecodesWhatSoxDecodes) {
  const Format& format = GetParam();
  const auto path = AudioFixture(format.fixture);
  auto decoder = format.open(path);
  ASSERT_TRUE(decoder->IsValid());
  EXPECT_EQ(decoder->GetSampleRate(), format.sampleRate);
  EXPECT_EQ(decoder->GetChannelCount(), 2u);
  const std::uint32_t length = decoder->GetLengthInFrames();
  EXPECT_EQ(length, std::stoul(testing::RunCommand("soxi -s " + ShellQuote(path))));
  const double averageBitRate = ReadBytes(path).size() * 8.0 * format.sampleRate / length;
  EXPECT_GT(decoder->GetBitRate(), 0u);
  EXPECT_LE(decoder->GetBitRate(), averageBitRate);

  const auto expected = testing::RawFloats("sox " + ShellQuote(path) + " -t f32 -");
  const auto decoded = testing::DecodeAll(*decoder);
  ASSERT_EQ(decoded.size(), 2u * length);
  ASSERT_EQ(decoded.size(), expected.size());
  float largest = 0.0f;
  for (std::size_t i = 0; i < decoded.size(); ++i) largest = std::max(largest, std::abs(decoded[i] - expected[i]));
  EXPECT_LE(largest, format.tolerance);
}

TEST_P(CompressedDecoderTest, ReadsAnywhereAsAFullReadDoes) {
  const Format& format = GetParam();
  const auto path = AudioFixture(format.fixture);
  const auto full = testing::DecodeAll(*format.open(path));
  auto decoder = format.open(path);
  const std::uint64_t length = decoder->GetLengthInFrames();
  ChannelBuffer buffer(2, 10'000);
  // Far first, then straight on (running into the end), then back.
  for (const std::uint64_t start : {format.farFrame, format.farFrame + 10'000, std::uint64_t{1'000}}) {
    SCOPED_TRACE(start);
    ChannelSet set = buffer.GetChannelSet();
    ASSERT_TRUE(decoder->Read(start, set));
    ASSERT_EQ(set.frameCount, std::min<std::uint64_t>(10'000, length - start));
    for (std::uint64_t i = 0; i < set.frameCount; ++i) {
      ASSERT_EQ(set.channels[0][i], full[2 * (start + i)]) << i;
      ASSERT_EQ(set.channels[1][i], full[2 * (start + i) + 1]) << i;
    }
  }
}

enum class Damage { Truncated, GarbageInTheMiddle };

std::filesystem::path DamagedCopy(const std::filesystem::path& path, Damage damage) {
  std::vector<char> bytes = ReadBytes(path);
  const std::size_t middle = bytes.size() / 2;
  if (damage == Damage::Truncated) {
    bytes.resize(middle + bytes.size() / 10);
  } else {
    std::mt19937 random(7);
    std::generate_n(bytes.begin() + static_cast<std::ptrdiff_t>(middle), bytes.size() / 8,
                    [&] { return static_cast<char>(random()); });
  }
  const auto copy = testing::MakeTestFolder("damaged") / path.filename();
  std::ofstream(copy, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return copy;
}

struct Outcome {
  bool valid = false;
  bool readAll = false;
  std::uint32_t length = 0;
  // What the reads delivered, interleaved.
  std::vector<float> samples;
};

// Opens and reads the whole file on a thread of its own, so that a decoder that loops fails the
// test instead of stalling it (the thread is then left behind).
std::optional<Outcome> DecodeBounded(const Format& format, const std::filesystem::path& path) {
  std::packaged_task<Outcome()> task([open = format.open, path] {
    auto decoder = open(path);
    Outcome outcome{decoder->IsValid(), false, decoder->GetLengthInFrames(), {}};
    ChannelBuffer buffer(2, 4096);
    for (std::uint64_t start = 0; outcome.valid; start += buffer.FrameCount()) {
      ChannelSet set = buffer.GetChannelSet();
      const bool read = decoder->Read(start, set);
      for (std::uint64_t i = 0; i < set.frameCount; ++i) {
        outcome.samples.insert(outcome.samples.end(), {set.channels[0][i], set.channels[1][i]});
      }
      outcome.readAll = read && set.frameCount == 0;
      if (!read || set.frameCount == 0) break;
    }
    return outcome;
  });
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  if (result.wait_for(60s) != std::future_status::ready) return std::nullopt;
  return result.get();
}

TEST_P(CompressedDecoderTest, DamagedCopiesDeliverWhatPrecedesTheDamageAndFailOnce) {
  const Format& format = GetParam();
  const auto intact = testing::DecodeAll(*format.open(AudioFixture(format.damagedFixture)));
  for (const Damage damage : {Damage::Truncated, Damage::GarbageInTheMiddle}) {
    SCOPED_TRACE(damage == Damage::Truncated ? "truncated" : "garbage in the middle");
    const auto path = DamagedCopy(AudioFixture(format.damagedFixture), damage);
    LogCapture log;
    const std::optional<Outcome> outcome = DecodeBounded(format, path);
    ASSERT_TRUE(outcome) << "decoding did not end";
    const auto errors = log.Messages(logging::channel::Audio, Severity::Error);
    const auto warnings = log.Messages(logging::channel::Audio, Severity::Warning);
    if (!outcome->valid) {
      EXPECT_EQ(warnings.size(), 1u);
      EXPECT_TRUE(errors.empty());
      continue;
    }
    // Nothing after the damage passes for what precedes it.
    ASSERT_LT(outcome->samples.size(), intact.size());
    EXPECT_TRUE(std::equal(outcome->samples.begin(), outcome->samples.end(), intact.begin()));
    if (damage == Damage::Truncated && format.truncatedIsShorter) {
      EXPECT_TRUE(outcome->readAll);
      EXPECT_EQ(outcome->samples.size(), 2u * outcome->length);
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_FALSE(outcome->readAll);
      EXPECT_EQ(errors.size(), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CompressedDecoderTest,
    ::testing::Values(Format{"t.flac", OpenFile<FlacDecoder>, 48000, 0.0f, 50'000, "t.flac", false},
                      Format{"t.ogg", OpenFile<OggVorbisDecoder>, 44100, 1e-4f, 30'000, "long.ogg", true}),
    [](const auto& info) { return std::string(info.param.fixture[2] == 'f' ? "Flac" : "Ogg"); });

TEST(CompressedDecoderForeignDataTest, IsUnsupportedWithOneWarning) {
  const struct {
    const char* fixture;
    std::unique_ptr<AudioDecoder> (*open)(const std::filesystem::path&);
    const char* defect;
  } cases[] = {
      {"t.ogg", OpenFile<FlacDecoder>, "not a FLAC stream"},
      {"flac.ogg", OpenFile<OggVorbisDecoder>, "not an Ogg Vorbis stream"},
      {"bad.wav", OpenFile<OggVorbisDecoder>, "not an Ogg Vorbis stream"},
      {"missing.flac", OpenFile<FlacDecoder>, "the file cannot be opened"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.fixture);
    const auto path = std::string(test.fixture) == "missing.flac" ? testing::MakeTestFolder("missing") / test.fixture
                                                                  : AudioFixture(test.fixture);
    LogCapture log;
    auto decoder = test.open(path);
    EXPECT_FALSE(decoder->IsValid());
    EXPECT_EQ(decoder->GetLengthInFrames(), 0u);
    ChannelBuffer buffer(2, 16);
    ChannelSet set = buffer.GetChannelSet();
    EXPECT_FALSE(decoder->Read(0, set));
    EXPECT_EQ(set.frameCount, 0u);
    const auto warnings = log.Messages(logging::channel::Audio, Severity::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with(std::string("Unsupported file: ") + test.defect)) << warnings[0];
  }
}

TEST(FlacDecoderTest, GivesItsBitsAndAverageBitRate) {
  const auto path = AudioFixture("t.flac");
  FlacDecoder decoder(OpenFileByteSource(path));
  EXPECT_EQ(decoder.GetBitsPerSample(), 16u);
  // The file's bits over its 2 seconds.
  EXPECT_EQ(decoder.GetBitRate(), ReadBytes(path).size() * 8 / 2);
}

TEST(FlacDecoderTest, DecodesAnInMemoryFileAsItArrives) {
  const auto path = AudioFixture("noise.flac");
  const std::vector<char> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), FileInMemory::kBlockSize);
  FlacDecoder fromFile(OpenFileByteSource(path));
  const auto expected = testing::DecodeAll(fromFile);
  ASSERT_EQ(expected.size(), 2u * fromFile.GetLengthInFrames());

  auto file = std::make_shared<FileInMemory>();
  file->SetExtension("FLAC");
  file->SetSize(bytes.size());
  auto early = std::async(std::launch::async, [file] {
    FlacDecoder decoder(OpenMemoryByteSource(file));
    return testing::DecodeAll(decoder);
  });
  file->Write(bytes.data(), 1, 0);
  EXPECT_EQ(early.wait_for(100ms), std::future_status::timeout) << "decoded before the bytes arrived";
  file->Write(bytes.data() + 1, 999'999, 1);
  file->Write(bytes.data() + 1'000'000, bytes.size() - 1'000'000, 1'000'000);
  ASSERT_EQ(early.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(early.get() == expected);

  FlacDecoder late(OpenMemoryByteSource(file));
  EXPECT_TRUE(testing::DecodeAll(late) == expected);
}

}  // namespace
}  // namespace velmor::audio
