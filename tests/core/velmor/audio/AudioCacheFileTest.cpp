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
using velmor::testing::DecodeAll;
using velmor::testing::RawFloats;
using velmor::testing::RunCommand;
using velmor::testing::ShellQuote;

class AudioCacheFileTest : public ::testing::Test {
 protected:
  AudioCacheFileTest() : store_(MakeStore(-1)) {}

  struct Outcome {
    std::shared_ptr<AudioCache> cache;
    AudioCacheStatus status{};
    int calls = 0;
  };

  std::unique_ptr<AudioCacheStore> MakeStore(std::int64_t limitInMb) {
    return std::make_unique<AudioCacheStore>(
        queue_, [](const std::filesystem::path& path) { return CreateAudioDecoder(path); }, limitInMb);
  }
  Outcome Load(const std::filesystem::path& path) { return Load(*store_, path); }
  Outcome Load(AudioCacheStore& store, const std::filesystem::path& path) {
    Outcome outcome;
    request_ = store.MakeRequest(0);
    store.UpdateRequest(
        path.string(),
        [&outcome](std::shared_ptr<AudioCache> cache, AudioCacheStatus status) {
          outcome.cache = std::move(cache);
          outcome.status = status;
          ++outcome.calls;
        },
        request_);
    EXPECT_TRUE(PumpUntil(store, [&] { return outcome.calls > 0; }));
    return outcome;
  }
  bool PumpUntil(const std::function<bool()>& condition) { return PumpUntil(*store_, condition); }
  bool PumpUntil(AudioCacheStore& store, const std::function<bool()>& condition) {
    return velmor::testing::WaitUntil([&] {
      queue_.ProcessCompletions();
      store.ProcessMainThread();
      return condition();
    });
  }
  // The cache's frames [first, first + count) equal the decoder's interleaved samples.
  static void ExpectDecoded(const AudioCache& cache, const std::vector<float>& decoded, std::uint64_t first,
                            std::uint64_t count) {
    ChannelBuffer buffer(2, count);
    ChannelSet set = buffer.GetChannelSet();
    const AudioCache::ReadResult read = cache.Read(AudioCache::kAudio, first, set);
    ASSERT_EQ(read.count, count);
    EXPECT_TRUE(read.complete);
    for (std::uint64_t i = 0; i < count; ++i) {
      ASSERT_EQ(set.channels[0][i], decoded[2 * (first + i)]) << first + i;
      ASSERT_EQ(set.channels[1][i], decoded[2 * (first + i) + 1]) << first + i;
    }
  }

  thread::OperationQueue queue_{{}, "StudioOperationQueue"};
  std::unique_ptr<AudioCacheStore> store_;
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

// The limit is fixed when a store is made, so a second store with a 2 MB limit shows what a lower
// limit does to the same file: its chunks are dropped as the decoding goes on, and a chunk read
// again is decoded again, equal to the decoder's.
TEST_F(AudioCacheFileTest, AFileReadsAsItsDecoderAndALowerLimitEvictsAndRedecodes) {
  const auto path = AudioFixture("noise.flac");  // 12 s of stereo noise: nine chunks, 4.4 MB
  const std::vector<float> decoded = DecodeAll(*CreateAudioDecoder(path));
  const std::uint64_t length = decoded.size() / 2;
  ASSERT_GT(length, 8 * AudioCache::kChunkFrames);

  const Outcome whole = Load(path);
  ASSERT_EQ(whole.status, kAudioCacheReady);
  ASSERT_EQ(whole.cache->GetLength(), length);
  ASSERT_TRUE(PumpUntil([&] { return whole.cache->IsLevelReady(); }));
  ExpectDecoded(*whole.cache, decoded, 0, length);

  auto limited = MakeStore(2);
  const Outcome outcome = Load(*limited, path);
  ASSERT_EQ(outcome.status, kAudioCacheReady);
  AudioCache& cache = *outcome.cache;
  ASSERT_TRUE(PumpUntil(*limited, [&] { return cache.IsDerivedComplete(); }));
  PumpUntil(*limited, [] { return true; });
  EXPECT_LE(limited->GetMemoryInUse(), 2 * 1024 * 1024 + AudioCache::kChunkBytes);
  EXPECT_FALSE(cache.IsLevelReady());

  std::uint64_t evicted = 0;
  while (cache.HasChunk(evicted)) ++evicted;
  ASSERT_LT(evicted, cache.GetChunkCount());
  const std::uint64_t first = evicted * AudioCache::kChunkFrames;
  ChannelBuffer buffer(2, 256);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_FALSE(cache.Read(AudioCache::kAudio, first, set).complete);
  ASSERT_TRUE(PumpUntil(*limited, [&] { return cache.HasChunk(evicted); }));
  ExpectDecoded(cache, decoded, first, std::min<std::uint64_t>(AudioCache::kChunkFrames, length - first));
}

}  // namespace
}  // namespace velmor::audio
