#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/SwavDecoder.h"
#include "velmor/audio/WordBlockDecipher.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::audio {

// The standard XXTEA encryption, defined beside the decipher's tests.
bool EncipherWords(std::uint32_t* words, std::size_t n, const std::array<std::uint32_t, 4>& key);

namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

std::string Le32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// The SWAV file of the WAV bytes, as the packing tool writes it.
std::string Swav(const std::string& wav) {
  std::string payload = wav;
  payload.resize(std::max<std::size_t>((wav.size() + 3) / 4 * 4, 8), '\0');
  EXPECT_TRUE(DecipherBigEndianBlock(reinterpret_cast<std::uint8_t*>(payload.data()), payload.size(), SwavKey(),
                                     EncipherWords));
  return "SWAV" + Le32(static_cast<std::uint32_t>(wav.size())) + payload;
}

TEST(SwavDecoderTest, DecodesAsTheWavItEnciphers) {
  const std::filesystem::path folder = testing::MakeTestFolder("swav");
  const std::string wav = ReadFileBytes(testing::AudioFixture("s16.wav"));
  // The whole file, and one cut to a length that needs padding.
  for (const std::string& plain : {wav, wav.substr(0, 1003)}) {
    SCOPED_TRACE(plain.size());
    WriteFileBytes(folder / "plain.wav", plain);
    WriteFileBytes(folder / "packed.swav", Swav(plain));
    EXPECT_NE(ReadFileBytes(folder / "packed.swav").substr(8, 4), "RIFF");
    WAVDecoder expected(folder / "plain.wav");
    SwavDecoder decoder(folder / "packed.swav");
    ASSERT_TRUE(decoder.IsValid());
    EXPECT_EQ(decoder.GetSampleRate(), expected.GetSampleRate());
    EXPECT_EQ(decoder.GetLengthInFrames(), expected.GetLengthInFrames());
    EXPECT_EQ(decoder.GetBitRate(), 1'411'200u);
    EXPECT_EQ(testing::DecodeAll(decoder), testing::DecodeAll(expected));
  }
}

TEST(SwavDecoderTest, RefusesDamagedContainers) {
  const std::filesystem::path folder = testing::MakeTestFolder("swav-damaged");
  const std::string wav = ReadFileBytes(testing::AudioFixture("s16.wav"));
  const std::string good = Swav(wav);
  const auto withLength = [&](std::uint32_t length) { return good.substr(0, 4) + Le32(length) + good.substr(8); };
  const std::string payload = std::to_string(good.size() - 8);
  struct Case {
    const char* name;
    std::string bytes;
    std::string defect;
  };
  for (const Case& c : std::vector<Case>{
           {"magic", "SWAW" + good.substr(4), "not an SWAV file"},
           {"short", good.substr(0, 6), "not an SWAV file"},
           {"length above the payload", withLength(static_cast<std::uint32_t>(wav.size() + 8)),
            "the SWAV length " + std::to_string(wav.size() + 8) + " does not fit its " + payload + " payload bytes"},
           {"length below the payload", withLength(100),
            "the SWAV length 100 does not fit its " + payload + " payload bytes"},
           {"length above the limit", withLength(SwavDecoder::kMaxPlainBytes + 1),
            "the SWAV length " + std::to_string(SwavDecoder::kMaxPlainBytes + 1) + " does not fit its " + payload +
                " payload bytes"},
           {"plain WAV", wav, "not an SWAV file"},
       }) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder / (std::string(c.name) + ".swav");
    WriteFileBytes(path, c.bytes);
    const testing::LogCapture log;
    SwavDecoder decoder(path);
    EXPECT_FALSE(decoder.IsValid());
    EXPECT_EQ(decoder.GetLengthInFrames(), 0u);
    EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Warning),
              std::vector<std::string>{"Unsupported file: " + c.defect + " (" + path.string() + ")"});
    ChannelBuffer buffer(2, 16);
    ChannelSet set = buffer.GetChannelSet();
    EXPECT_FALSE(decoder.Read(0, set));
    EXPECT_EQ(set.frameCount, 0u);
  }
}

}  // namespace
}  // namespace velmor::audio
