#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/WavFormatReader.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using testing::LogCapture;

std::string Le(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text.push_back(static_cast<char>(value >> (8 * i)));
  return text;
}

std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string Riff(const std::string& chunks) { return "RIFF" + Le(chunks.size() + 4, 4) + "WAVE" + chunks; }

std::string Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                std::uint32_t blockAlign) {
  return Chunk("fmt ",
               Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * blockAlign, 4) + Le(blockAlign, 2) + Le(bits, 2));
}

std::string Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t bits, std::uint32_t rate = 44100) {
  return Fmt(tag, channels, rate, bits, bits / 8 * channels);
}

// An extensible format chunk whose sub-format is `subTag` in the standard GUID, or a foreign GUID.
std::string Extensible(std::uint32_t subTag, std::uint32_t channels, std::uint32_t bits, bool standardGuid = true) {
  const std::string guidTail = standardGuid
                                   ? std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14)
                                   : std::string(14, '\x42');
  const std::uint32_t blockAlign = bits / 8 * channels;
  return Chunk("fmt ", Le(0xFFFE, 2) + Le(channels, 2) + Le(44100, 4) + Le(44100 * blockAlign, 4) + Le(blockAlign, 2) +
                           Le(bits, 2) + Le(22, 2) + Le(bits, 2) + Le(0, 4) + Le(subTag, 2) + guidTail);
}

template <typename T>
std::string Samples(std::initializer_list<T> values, int bytes) {
  std::string text;
  for (const T value : values) {
    if constexpr (std::is_same_v<T, float>)
      text += Le(std::bit_cast<std::uint32_t>(value), 4);
    else if constexpr (std::is_same_v<T, double>)
      text += Le(std::bit_cast<std::uint64_t>(value), 8);
    else
      text += Le(static_cast<std::uint64_t>(value), bytes);
  }
  return text;
}

// Frames read into a three-channel view two frames longer than the file, as (left, right)
// pairs; the third channel and the frames after the file must come back as zeros.
std::vector<float> ReadAll(WavFormatReader& reader) {
  ChannelBuffer buffer(3, reader.FrameCount() + 2);
  for (std::uint64_t c = 0; c < 3; ++c) std::fill_n(buffer.GetChannelSet().channels[c], buffer.FrameCount(), 9.0f);
  ChannelSet view = buffer.GetChannelSet();
  EXPECT_TRUE(reader.ReadFrames(0, view));
  EXPECT_EQ(view.frameCount, reader.FrameCount());
  std::vector<float> pairs;
  const ChannelSet all = buffer.GetChannelSet();
  for (std::uint64_t i = 0; i < all.frameCount; ++i) {
    if (i < view.frameCount) {
      pairs.push_back(all.channels[0][i]);
      pairs.push_back(all.channels[1][i]);
    } else {
      EXPECT_EQ(all.channels[0][i], 0.0f);
      EXPECT_EQ(all.channels[1][i], 0.0f);
    }
    EXPECT_EQ(all.channels[2][i], 0.0f);
  }
  return pairs;
}

struct LayoutCase {
  const char* name;
  std::string format;
  std::string data;
  std::vector<float> pairs;
};

TEST(WavFormatReaderTest, ConvertsEveryLayoutBetweenOtherChunks) {
  const std::vector<LayoutCase> cases = {
      {"u8 stereo", Fmt(1, 2, 8), Samples<int>({0, 128, 255, 64}, 1), {-1.0f, 0.0f, 127 / 128.0f, -0.5f}},
      {"s16 stereo",
       Fmt(1, 2, 16),
       Samples<int>({-32768, 16384, 32767, -1}, 2),
       {-1.0f, 0.5f, 32767 / 32768.0f, -1 / 32768.0f}},
      {"s24 mono",
       Fmt(1, 1, 24),
       Samples<int>({-8388608, 4194304, -1}, 3),
       {-1.0f, -1.0f, 0.5f, 0.5f, -1 / 8388608.0f, -1 / 8388608.0f}},
      {"f32 stereo", Fmt(3, 2, 32), Samples<float>({0.25f, -0.75f, 1.5f, 1e-9f}, 4), {0.25f, -0.75f, 1.5f, 1e-9f}},
      {"f64 extensible", Extensible(3, 2, 64), Samples<double>({0.125, -0.5}, 8), {0.125f, -0.5f}},
      {"s16 extensible, four channels",
       Extensible(1, 4, 16),
       Samples<int>({100, 200, 300, 400}, 2),
       {100 / 32768.0f, 200 / 32768.0f}},
      {"block align 0 taken as bits / 8 × channels",
       Fmt(1, 2, 44100, 16, 0),
       Samples<int>({1, 2}, 2),
       {1 / 32768.0f, 2 / 32768.0f}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream stream(Riff(Chunk("LIST", "odd") + c.format + Chunk("junk", "x") + Chunk("data", c.data)));
    WavFormatReader reader(stream);
    ASSERT_TRUE(reader.ReadHeader());
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.SampleRate(), 44100u);
    EXPECT_EQ(reader.FrameCount(), c.pairs.size() / 2);
    EXPECT_EQ(ReadAll(reader), c.pairs);
  }
}

TEST(WavFormatReaderTest, ReadsFromWhereTheStreamStandsAndPutsItBack) {
  const std::string wav = Riff(Fmt(1, 1, 16) + Chunk("data", Samples<int>({8192, -8192}, 2)));
  std::istringstream stream("prefix" + wav);
  stream.seekg(6);
  WavFormatReader reader(stream);
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_EQ(stream.tellg(), 6);
  ASSERT_TRUE(reader.IsValid());
  EXPECT_EQ(ReadAll(reader), (std::vector<float>{0.25f, 0.25f, -0.25f, -0.25f}));
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  std::string warning;
};

TEST(WavFormatReaderTest, RefusesWithAWarningNamingTheFault) {
  const std::string data = Chunk("data", std::string(8, '\0'));
  const std::string prefix = "Unsupported file : This file ";
  const std::vector<RefusedCase> cases = {
      {"text", "This is a text file, not a sound.\n", prefix + "has invalid RIFF ID"},
      {"empty", "", prefix + "has invalid RIFF ID"},
      {"RIFF alone", "RIFF", prefix + "has invalid WAVE ID"},
      {"AVI", "RIFF" + Le(4, 4) + "AVI ", prefix + "has invalid WAVE ID"},
      {"no format", Riff(data), prefix + "has no valid format chunk"},
      {"short format", Riff(Chunk("fmt ", std::string(12, '\1')) + data), prefix + "has no valid format chunk"},
      {"a huge chunk before the format", Riff("junk" + Le(0xFFFFFFFF, 4) + Fmt(1, 2, 16) + data),
       prefix + "has no valid format chunk"},
      {"no data", Riff(Fmt(1, 2, 16)), prefix + "has no data chunk"},
      {"no channels", Riff(Fmt(1, 0, 44100, 16, 4) + data), prefix + "has no channels"},
      {"192 kHz", Riff(Fmt(1, 2, 16, 192000) + data), prefix + "has an unsupported sample rate of 192000 Hz"},
      {"rate 0", Riff(Fmt(1, 2, 16, 0) + data), prefix + "has an unsupported sample rate of 0 Hz"},
      {"no bits", Riff(Fmt(1, 2, 44100, 0, 4) + data), prefix + "has a zero sample size or block align"},
      {"block align", Riff(Fmt(1, 2, 44100, 16, 6) + data), prefix + "has a block align of 6 where 4 is expected"},
      {"32-bit PCM", Riff(Fmt(1, 2, 32) + data), prefix + "has unsupported 32-bit integer PCM samples"},
      {"16-bit float", Riff(Fmt(3, 2, 16) + data), prefix + "has unsupported 16-bit float samples"},
      {"ADPCM", Riff(Fmt(2, 2, 16) + data), prefix + "has unsupported format tag 2"},
      {"foreign sub-format", Riff(Extensible(1, 2, 16, false) + data), prefix + "has unsupported format tag 65534"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LogCapture log;
    std::istringstream stream(c.bytes);
    WavFormatReader reader(stream);
    reader.ReadHeader();
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Warning), std::vector<std::string>{c.warning});
    ChannelBuffer buffer(2, 4);
    ChannelSet view = buffer.GetChannelSet();
    EXPECT_FALSE(reader.ReadFrames(0, view));
    EXPECT_FALSE(reader.ReadFrames(0, view));
    EXPECT_EQ(view.frameCount, 0u);
    EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Error),
              std::vector<std::string>{"Failed to read wav, invalid file format."});
  }
}

TEST(WavFormatReaderTest, ADataChunkLongerThanTheStreamCountsTheWholeFramesThatExist) {
  const std::string samples = Samples<int>({1, 2, 3, 4, 5, 6}, 2) + "\x07";
  std::istringstream stream(Riff(Fmt(1, 2, 16)) + "data" + Le(0xFFFFFFF0, 4) + samples);
  const LogCapture log;
  WavFormatReader reader(stream);
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.IsValid());
  EXPECT_EQ(reader.FrameCount(), 3u);
  EXPECT_EQ(ReadAll(reader),
            (std::vector<float>{1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 4 / 32768.0f, 5 / 32768.0f, 6 / 32768.0f}));
  EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Warning),
            std::vector<std::string>{"WAV data chunk claims 4294967280 bytes where the file holds 13; reading those"});
}

// A stream that stops seeking on demand, like a source that went away.
class SeekRefusingBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;
  bool refuse = false;

 protected:
  pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override {
    return refuse ? pos_type(off_type(-1)) : std::stringbuf::seekoff(off, dir, which);
  }
  pos_type seekpos(pos_type pos, std::ios::openmode which) override {
    return refuse ? pos_type(off_type(-1)) : std::stringbuf::seekpos(pos, which);
  }
};

TEST(WavFormatReaderTest, AFailedSeekIsReportedAndTheNextReadTriesAgain) {
  SeekRefusingBuffer buffer(Riff(Fmt(1, 1, 16) + Chunk("data", Samples<int>({8192, -8192}, 2))));
  std::istream stream(&buffer);
  WavFormatReader reader(stream);
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.IsValid());
  const LogCapture log;
  buffer.refuse = true;
  ChannelBuffer storage(2, 2);
  ChannelSet view = storage.GetChannelSet();
  EXPECT_FALSE(reader.ReadFrames(1, view));
  EXPECT_EQ(view.frameCount, 0u);
  EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Error),
            std::vector<std::string>{"Failed to read wav, invalid sample position."});
  buffer.refuse = false;
  view = storage.GetChannelSet();
  EXPECT_TRUE(reader.ReadFrames(1, view));
  EXPECT_EQ(view.frameCount, 1u);
  EXPECT_EQ(view.channels[1][0], -0.25f);
}

}  // namespace
}  // namespace velmor::audio
