#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/AudioDecoderFactory.h"
#include "velmor/audio/MP3AudioEncoder.h"
#include "velmor/audio/WavAudioEncoder.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using logging::channel::Audio;
using testing::LogCapture;
using testing::RunCommand;
using testing::ShellQuote;

std::shared_ptr<std::ostream> OpenFile(const std::filesystem::path& path) {
  return std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A stereo buffer of `frames` frames of a sine at `frequency` Hz and `amplitude`.
ChannelBuffer Sine(std::uint64_t frames, double rate, double frequency, float amplitude) {
  ChannelBuffer buffer(2, frames);
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    set.channels[0][i] = set.channels[1][i] = sample;
  }
  return buffer;
}

// Feeds the whole buffer in blocks of `block` frames, as an export does.
std::uint64_t EncodeInBlocks(AudioEncoder& encoder, ChannelBuffer& buffer, std::uint64_t block) {
  std::uint64_t taken = 0;
  const ChannelSet all = buffer.GetChannelSet();
  for (std::uint64_t at = 0; at < all.frameCount; at += block) {
    taken += encoder.Encode(ChannelSet::FrameRange(all, at, block));
  }
  return taken;
}

// A stream that keeps only its size and its first 44 bytes, so a file of gigabytes costs
// no disk; it seeks unless told otherwise.
class CountingBuffer : public std::streambuf {
 public:
  explicit CountingBuffer(bool seekable = true) : seekable_(seekable) {}
  std::uint64_t Size() const { return size_; }
  const std::string& Head() const { return head_; }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    for (std::uint64_t i = position_; i < head_.size() && i < position_ + count; ++i) head_[i] = bytes[i - position_];
    position_ += static_cast<std::uint64_t>(count);
    size_ = std::max(size_, position_);
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (!seekable_) return pos_type(off_type(-1));
    const std::uint64_t base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? position_ : size_;
    position_ = base + static_cast<std::uint64_t>(offset);
    return pos_type(static_cast<off_type>(position_));
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
    return seekoff(off_type(position), std::ios_base::beg, mode);
  }

 private:
  bool seekable_;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
  std::string head_ = std::string(44, '\0');
};

class AudioEncoderTest : public ::testing::Test {
 protected:
  std::filesystem::path folder_ = testing::MakeTestFolder("encoders");
};

TEST_F(AudioEncoderTest, WavSineIsReadBackByToolsWithEveryHeaderField) {
  const auto path = folder_ / "out.wav";
  auto sine = Sine(44'100, 44'100, 1'000, 0.5f);
  {
    WavAudioEncoder encoder(OpenFile(path), 44'100, 2);
    EXPECT_EQ(EncodeInBlocks(encoder, sine, 1024), 44'100u);
    EXPECT_TRUE(encoder.Finish());
  }
  EXPECT_EQ(RunCommand("for o in r c b s; do soxi -$o " + ShellQuote(path) + "; done"), "44100\n2\n16\n44100\n");
  const std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 176'444u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(LittleEndian(bytes, 4, 4), 176'436u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(bytes, 16, 4), 16u);
  EXPECT_EQ(LittleEndian(bytes, 20, 2), 1u);
  EXPECT_EQ(LittleEndian(bytes, 22, 2), 2u);
  EXPECT_EQ(LittleEndian(bytes, 24, 4), 44'100u);
  EXPECT_EQ(LittleEndian(bytes, 28, 4), 176'400u);
  EXPECT_EQ(LittleEndian(bytes, 32, 2), 4u);
  EXPECT_EQ(LittleEndian(bytes, 34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(LittleEndian(bytes, 40, 4), 176'400u);

  // stat reads a stereo file as one interleaved stream, which halves no frequency: take one channel.
  std::istringstream stat(RunCommand("sox " + ShellQuote(path) + " -n remix 1 stat 2>&1"));
  double maximum = 0, frequency = 0;
  for (std::string line; std::getline(stat, line);) {
    const auto colon = line.find(':');
    if (line.starts_with("Maximum amplitude")) maximum = std::stod(line.substr(colon + 1));
    if (line.starts_with("Rough   frequency")) frequency = std::stod(line.substr(colon + 1));
  }
  EXPECT_NEAR(maximum, 0.49997, 1.0 / 32768);
  EXPECT_NEAR(frequency, 1000, 5);
}

TEST_F(AudioEncoderTest, WavDestroyedWithoutFramesIsAnEmptyReadableFile) {
  const auto path = folder_ / "empty.wav";
  WavAudioEncoder(OpenFile(path), 44'100, 2);
  EXPECT_EQ(std::filesystem::file_size(path), 44u);
  EXPECT_EQ(RunCommand("soxi -s " + ShellQuote(path)), "0\n");
}

TEST_F(AudioEncoderTest, WavSamplesAreClampedAndNanIsSilence) {
  const struct {
    float sample;
    std::int16_t written;
  } cases[] = {{1.5f, 32767},
               {-1.5f, -32767},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {-std::numeric_limits<float>::infinity(), -32767},
               {0.5f, 16383},
               {-1.0f, -32767}};
  const auto path = folder_ / "clamp.wav";
  {
    ChannelBuffer buffer(1, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) buffer.GetChannelSet().channels[0][i] = cases[i].sample;
    WavAudioEncoder encoder(OpenFile(path), 48'000, 1);
    EXPECT_EQ(encoder.Encode(buffer.GetChannelSet()), std::size(cases));
  }
  const std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 44 + 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::int16_t written;
    std::memcpy(&written, bytes.data() + 44 + 2 * i, 2);
    EXPECT_EQ(written, cases[i].written) << "sample " << cases[i].sample;
  }
}

TEST_F(AudioEncoderTest, WavRefusesASetOfAnotherChannelCount) {
  const LogCapture log;
  WavAudioEncoder encoder(OpenFile(folder_ / "two.wav"), 44'100, 2);
  ChannelBuffer mono(1, 16);
  EXPECT_EQ(encoder.Encode(mono.GetChannelSet()), 0u);
  EXPECT_TRUE(log.Contains(Audio, Severity::Error, "Invalid channel set size, does not match WAV format."));
}

TEST_F(AudioEncoderTest, WavFractionalRateGivesAConsistentByteRateAndOneWarning) {
  const LogCapture log;
  const auto path = folder_ / "fraction.wav";
  { WavAudioEncoder encoder(OpenFile(path), 44'100.7, 2); }
  const std::string bytes = FileBytes(path);
  EXPECT_EQ(LittleEndian(bytes, 24, 4), 44'100u);
  EXPECT_EQ(LittleEndian(bytes, 28, 4), 176'400u);
  EXPECT_EQ(log.Messages(Audio, Severity::Warning).size(), 1u);
  EXPECT_TRUE(log.Messages(Audio, Severity::Error).empty());
}

TEST_F(AudioEncoderTest, WavHeaderStaysAtTheStartPositionAndFollowsLaterFrames) {
  const auto path = folder_ / "offset.wav";
  auto stream = OpenFile(path);
  *stream << "prefix";
  auto sine = Sine(100, 44'100, 1'000, 0.5f);
  {
    WavAudioEncoder encoder(stream, 44'100, 2);
    encoder.Encode(sine.GetChannelSet());
    EXPECT_TRUE(encoder.Finish());
    encoder.Encode(sine.GetChannelSet());
  }
  stream.reset();
  const std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 6 + 44 + 800u);
  EXPECT_EQ(bytes.substr(0, 10), "prefixRIFF");
  EXPECT_EQ(LittleEndian(bytes, 6 + 40, 4), 800u);
}

TEST_F(AudioEncoderTest, WavStopsAtTheFormatSizeLimitWithAValidHeader) {
  CountingBuffer counter;
  const LogCapture log;
  constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;
  constexpr std::uint64_t kBlockFrames = std::uint64_t{1} << 22;
  // Silent blocks (written without conversion) bring the file close to the limit quickly; the
  // block that crosses it carries a signal.
  ChannelBuffer silence(2, kBlockFrames);
  ChannelSet silent = silence.GetChannelSet();
  silent.ClearFrames(0, kBlockFrames);
  auto sine = Sine(kBlockFrames, 44'100, 1'000, 0.5f);
  {
    WavAudioEncoder encoder(std::make_shared<std::ostream>(&counter), 44'100, 2);
    std::uint64_t total = 0;
    while (total + kBlockFrames <= kMaxFrames) total += encoder.Encode(silent);
    EXPECT_TRUE(log.Messages(Audio, Severity::Error).empty());
    total += encoder.Encode(sine.GetChannelSet());
    EXPECT_EQ(total, kMaxFrames);
    EXPECT_EQ(encoder.Encode(sine.GetChannelSet()), 0u);
    EXPECT_TRUE(encoder.Finish());
  }
  EXPECT_EQ(log.Messages(Audio, Severity::Error), std::vector<std::string>{"WAV file size limit reached"});
  EXPECT_EQ(counter.Size(), 44 + kMaxFrames * 4);
  EXPECT_EQ(LittleEndian(counter.Head(), 4, 4), kMaxFrames * 4 + 36);
  EXPECT_EQ(LittleEndian(counter.Head(), 40, 4), kMaxFrames * 4);
}

TEST_F(AudioEncoderTest, MP3SineHasTheFormatAndTheExactLengthForGaplessDecoders) {
  const auto path = folder_ / "out.mp3";
  auto sine = Sine(88'200, 44'100, 1'000, 0.5f);
  {
    // A 0.1 s staging set makes the 60,000-frame block take several LAME calls.
    MP3AudioEncoder encoder(OpenFile(path), 44'100, 4'410, 2);
    const ChannelSet all = sine.GetChannelSet();
    EXPECT_EQ(encoder.Encode(ChannelSet::FrameRange(all, 0, 60'000)), 60'000u);
    EXPECT_EQ(encoder.Encode(ChannelSet::FrameRange(all, 60'000, 28'200)), 28'200u);
    EXPECT_TRUE(encoder.Finish());
  }
  const std::string quoted = ShellQuote(path);
  EXPECT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate -of csv=p=0 " +
                       quoted),
            "mp3,44100,2,320000\n");
  EXPECT_NEAR(std::stod(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted)), 2.0, 0.06);
  EXPECT_EQ(RunCommand("ffmpeg -v error -i " + quoted + " -f f32le -").size() / 8, 88'200u);
  auto decoder = CreateAudioDecoder(path);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetLengthInFrames(), 88'200u);
  EXPECT_EQ(testing::DecodeAll(*decoder).size(), 2u * 88'200u);
}

TEST_F(AudioEncoderTest, MP3StagingLargerThanOneLameCallIsFedInParts) {
  // The recorder's staging: 5.0 s at 44,100 Hz, more than LAME's buffer takes in one call.
  auto sine = Sine(130'000, 44'100, 1'000, 0.5f);
  MP3AudioEncoder encoder(OpenFile(folder_ / "long.mp3"), 44'100, 220'500, 2);
  EXPECT_EQ(encoder.Encode(sine.GetChannelSet()), 130'000u);
  EXPECT_TRUE(encoder.Finish());
}

TEST_F(AudioEncoderTest, MP3WithoutASetUpTakesNothingAndFailsFinish) {
  const struct {
    unsigned channels;
    double rate;
    const char* error;
  } cases[] = {{1, 44'100, "MP3 Audio Encoder only supports stereo audio"},
               {2, 96'000, "MP3 Audio Encoder could not be initialised for sample rate 96000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const LogCapture log;
    const auto path = folder_ / "refused.mp3";
    auto sine = Sine(4'096, c.rate, 1'000, 0.5f);
    {
      MP3AudioEncoder encoder(OpenFile(path), c.rate, 220'500, c.channels);
      EXPECT_EQ(encoder.Encode(ChannelSet::ChannelRange(sine.GetChannelSet(), 0, c.channels)), 0u);
      EXPECT_FALSE(encoder.Finish());
    }
    EXPECT_EQ(log.Messages(Audio, Severity::Error), std::vector<std::string>{c.error});
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
}

TEST_F(AudioEncoderTest, MP3TakesNanAndHugeSamples) {
  // Each of these stops LAME on an assertion when it reaches it unclamped.
  const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f};
  const auto path = folder_ / "wild.mp3";
  auto sine = Sine(44'100, 44'100, 1'000, 0.5f);
  for (std::size_t i = 0; i < std::size(wild); ++i)
    std::fill_n(sine.GetChannelSet().channels[0] + 1'000 * (i + 1), 100, wild[i]);
  {
    MP3AudioEncoder encoder(OpenFile(path), 44'100, 220'500, 2);
    EXPECT_EQ(EncodeInBlocks(encoder, sine, 1024), 44'100u);
    EXPECT_TRUE(encoder.Finish());
  }
  EXPECT_EQ(RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -f f32le -").size() / 8, 44'100u);
}

TEST_F(AudioEncoderTest, MP3OnAStreamThatCannotSeekKeepsThePlaceholderFrame) {
  CountingBuffer counter(false);
  auto sine = Sine(44'100, 44'100, 1'000, 0.5f);
  MP3AudioEncoder encoder(std::make_shared<std::ostream>(&counter), 44'100, 220'500, 2);
  EXPECT_EQ(EncodeInBlocks(encoder, sine, 1024), 44'100u);
  EXPECT_TRUE(encoder.Finish());
  // One second at 320 kbit/s is 40,000 bytes.
  EXPECT_GE(counter.Size(), 40'000u);
}

TEST_F(AudioEncoderTest, EncodersOnAPathInAMissingFolderFailFinish) {
  using Make = std::function<std::unique_ptr<AudioEncoder>(std::shared_ptr<std::ostream>)>;
  const struct {
    Make make;
    const char* error;
  } cases[] = {
      {[](auto stream) { return std::make_unique<WavAudioEncoder>(stream, 44'100, 2); },
       "Failed to write WAV riff chunk."},
      {[](auto stream) { return std::make_unique<MP3AudioEncoder>(stream, 44'100, 220'500, 2); },
       "Error writing MP3 buffer."},
  };
  auto sine = Sine(44'100, 44'100, 1'000, 0.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const LogCapture log;
    auto encoder = c.make(OpenFile(folder_ / "missing" / "out"));
    EXPECT_EQ(EncodeInBlocks(*encoder, sine, 1024), 0u);
    EXPECT_FALSE(encoder->Finish());
    encoder.reset();
    EXPECT_TRUE(log.Contains(Audio, Severity::Error, c.error));
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

}  // namespace
}  // namespace velmor::audio
