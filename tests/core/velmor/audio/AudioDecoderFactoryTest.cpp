#include "velmor/audio/AudioDecoderFactory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "AudioFixtures.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/audio/FileInMemory.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using testing::AudioFixture;

// A fixture copied under another name, to show that the extension alone picks the decoder.
std::filesystem::path CopyAs(const std::string& fixture, const std::string& name) {
  const auto folder = testing::MakeTestFolder("factory");
  std::filesystem::copy_file(AudioFixture(fixture), folder / name);
  return folder / name;
}

struct Case {
  const char* fixture;
  const char* name;  // the name the file is opened under
  double sampleRate;
  std::uint32_t length;
};

class AudioDecoderFactoryTest : public ::testing::TestWithParam<Case> {};

TEST_P(AudioDecoderFactoryTest, PicksTheDecoderByExtensionWhateverItsCase) {
  const Case& c = GetParam();
  auto decoder = CreateAudioDecoder(CopyAs(c.fixture, c.name));
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(decoder->IsValid());
  EXPECT_EQ(decoder->GetSampleRate(), c.sampleRate);
  EXPECT_EQ(decoder->GetLengthInFrames(), c.length);
  EXPECT_EQ(testing::DecodeAll(*decoder).size(), 2u * c.length);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoderFactoryTest,
                         ::testing::Values(Case{"s16.wav", "a.WAV", 44100, 44100},
                                           Case{"s16.aifc", "a.Aifc", 44100, 44100},
                                           Case{"s16.aiff", "a.aif", 44100, 44100},
                                           Case{"t.flac", "a.FLAC", 48000, 96000},
                                           Case{"t.ogg", "a.ogg", 44100, 44100},
                                           Case{"t.mp3", "a.wl.mp3", 44100, 44100},
                                           Case{"id3.mp3", "a.Mp3", 44100, 44100},
                                           Case{"t.m4a", "a.M4A", 44100, 44100}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(AudioDecoderFactoryRefusalTest, NoDecoderForMissingUnknownOrSpecialFiles) {
  const auto folder = testing::MakeTestFolder("factory-refusals");
  EXPECT_EQ(CreateAudioDecoder(folder / "missing.wav"), nullptr);
  EXPECT_EQ(CreateAudioDecoder(CopyAs("s16.wav", "a.xyz")), nullptr);
  EXPECT_EQ(CreateAudioDecoder(CopyAs("s16.wav", "noextension")), nullptr);
  EXPECT_EQ(CreateAudioDecoder(folder), nullptr);
  // A FIFO must be refused without waiting for a writer.
  ASSERT_EQ(::mkfifo((folder / "pipe.mp3").c_str(), 0600), 0);
  EXPECT_EQ(CreateAudioDecoder(folder / "pipe.mp3"), nullptr);
}

TEST(AudioDecoderFactoryRefusalTest, DamagedFileOfAKnownFormatGivesAnInvalidDecoder) {
  auto decoder = CreateAudioDecoder(AudioFixture("bad.wav"));
  ASSERT_NE(decoder, nullptr);
  EXPECT_FALSE(decoder->IsValid());
}

TEST(AudioDecoderFactoryMemoryTest, ChoosesByTheExtensionTextAndRefusesAnUnsetOne) {
  std::ifstream in(AudioFixture("t.flac"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto file = std::make_shared<FileInMemory>();
  file->SetSize(bytes.size());
  file->Write(bytes.data(), bytes.size(), 0);

  testing::LogCapture log;
  {
    logging::ScopedErrorHookSuppression expected;
    EXPECT_EQ(CreateAudioDecoderFromMemory(file, ""), nullptr);
  }
  EXPECT_TRUE(log.Contains(logging::channel::Audio, Severity::Error,
                           "The extension for the FileInMemory has not been set"));

  file->SetExtension("flac");
  auto decoder = CreateAudioDecoderFromMemory(file, "");
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetLengthInFrames(), 96000u);
  file->SetExtension("WAVE");
  EXPECT_EQ(CreateAudioDecoderFromMemory(file, ""), nullptr);
}

}  // namespace
}  // namespace velmor::audio
