// The audio cache store over real files, through the decoder factory.
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioFixtures.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/audio/AudioCacheStore.h"
#include "velmor/audio/AudioDecoderFactory.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::audio {
namespace {

using velmor::testing::AudioFixture;
using velmor::testing::RawFloats;
using velmor::testing::RunCommand;
using velmor::testing::ShellQuote;

class AudioCacheFileTest : public ::testing::Test {
 protected:
  AudioCacheFileTest() : store_(queue_, [](const std::filesystem::path& path) { return CreateAudioDecoder(path); }, -1) {}

  struct Outcome {
    std::shared_ptr<AudioCache> cache;
    AudioCacheStatus status{};
    int calls = 0;
  };

  Outcome Load(const std::filesystem::path& path) {
    Outcome outcome;
    request_ = store_.MakeRequest(0);
    store_.UpdateRequest(
        path.string(),
        [&outcome](std::shared_ptr<AudioCache> cache, AudioCacheStatus status) {
          outcome.cache = std::move(cache);
          outcome.status = status;
          ++outcome.calls;
        },
        request_);
    EXPECT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
    return outcome;
  }
  bool PumpUntil(const std::function<bool()>& condition) {
    return velmor::testing::WaitUntil([&] {
      queue_.ProcessCompletions();
      store_.ProcessMainThread();
      return condition();
    });
  }

  thread::OperationQueue queue_{{}, "StudioOperationQueue"};
  AudioCacheStore store_;
  std::shared_ptr<AudioCacheStore::Request> request_;
};

TEST_F(AudioCacheFileTest, AWavFileReadsAsSoxDecodesIt) {
  const auto path = AudioFixture("s16.wav");
  const Outcome outcome = Load(path);
  ASSERT_EQ(outcome.status, kAudioCacheReady);
  EXPECT_EQ(outcome.cache->GetSampleRate(), 44100);
  EXPECT_EQ(outcome.cache->GetLength(), 44100u);
  ASSERT_TRUE(PumpUntil([&] { return outcome.cache->IsLevelReady(); }));
  const std::vector<float> expected = RawFloats("sox " + ShellQuote(path) + " -t f32 -");
  ChannelBuffer buffer(2, 2 * 44100);
  ChannelSet set = buffer.GetChannelSet();
  const AudioCache::ReadResult read = outcome.cache->Read(0, 0, set);
  EXPECT_EQ(read.count, 44100u);
  EXPECT_TRUE(read.complete);
  ASSERT_EQ(expected.size(), 2u * 44100);
  for (std::size_t i = 0; i < 44100; ++i) {
    ASSERT_NEAR(set.channels[0][i], expected[2 * i], 1e-6) << i;
    ASSERT_NEAR(set.channels[1][i], expected[2 * i + 1], 1e-6) << i;
  }
}

TEST_F(AudioCacheFileTest, BadFilesGiveTheirStatus) {
  const auto folder = velmor::testing::MakeTestFolder("audio-cache-files");
  const auto unknown = folder / "x.xyz";
  RunCommand("cp " + ShellQuote(AudioFixture("s16.wav")) + " " + ShellQuote(unknown));
  // The first 10 kB of a FLAC file: the decoder opens, the first chunk cannot be read.
  const auto truncated = folder / "truncated.flac";
  RunCommand("head -c 10000 " + ShellQuote(AudioFixture("t.flac")) + " > " + ShellQuote(truncated));
  const std::vector<std::pair<std::filesystem::path, AudioCacheStatus>> cases = {
      {folder / "missing.wav", kAudioCacheFileMissing},
      {unknown, kAudioCacheDecoderNotCreated},
      {AudioFixture("bad.wav"), kAudioCacheDecoderNotCreated},
      {truncated, kAudioCacheDecodeFailed},
  };
  for (const auto& [path, status] : cases) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(Load(path).status, status);
  }
}

}  // namespace
}  // namespace velmor::audio
