#include "velmor/audio/AudioCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/LogCapture.h"
#include "support/OperationTestSupport.h"
#include "velmor/audio/RegionCacheStrategy.h"

namespace velmor::audio {
namespace {

using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

TEST(AudioCacheTest, StepFollowsTheRate) {
  const std::vector<std::pair<double, std::uint32_t>> cases = {
      {44100, 512}, {48000, 512}, {32000, 256}, {44099, 256}, {48001, 1024}, {96000, 1024}, {96001, 2048}};
  for (const auto& [rate, step] : cases) EXPECT_EQ(AudioCache::StepForRate(rate), step) << rate;
  EXPECT_EQ(AudioCache("a", 44100, 44100).GetFrequencyValueCount(), 696u);
  EXPECT_EQ(AudioCache("a", 0, 10).GetLengthInSeconds(), 0.0);
}

TEST(AudioCacheTest, WithoutFrequencyDataTheColourIsMagenta) {
  const Color colour = AudioCache("a", 44100, 44100).GetColorAt(0.5);
  EXPECT_EQ(colour.red, 1.0);
  EXPECT_EQ(colour.green, 0.0);
  EXPECT_EQ(colour.blue, 1.0);
  EXPECT_EQ(colour.alpha, 0.8);
}

TEST(AudioCacheTest, UnknownKindAndCopyToItselfAreRefused) {
  AudioCache cache("/music/a.wav", 44100, 100);
  EXPECT_EQ(cache.GetTitle(), "a");
  ChannelBuffer buffer(2, 16);
  ChannelSet set = buffer.GetChannelSet();
  {
    LogCapture log;
    ErrorHookRecorder hook;
    const AudioCache::ReadResult read = cache.Read(3, 0, set);
    EXPECT_EQ(read.count, 0u);
    EXPECT_FALSE(read.complete);
    EXPECT_TRUE(log.Contains(logging::channel::Audio, logging::Severity::Error, "Unsupported audio cache type"));
    EXPECT_EQ(hook.Calls(), 1);
  }
  LogCapture log;
  EXPECT_FALSE(cache.CopyDecimatedData(cache, {}));
  EXPECT_TRUE(log.Contains(logging::channel::Audio, logging::Severity::Warning,
                           "Attempted to copy decimated data from audio cache '/music/a.wav' to itself, copy aborted."));
}

TEST(AudioCacheTest, DecimatedDataIsCopiedBetweenCachesOfTheSameRate) {
  AudioCache source("s", 44100, 1000);
  AudioCache target("t", 44100, 1000);
  source.SetDecimationLevels({10});
  target.SetDecimationLevels({10});
  ChannelBuffer block(2, 1000);
  ChannelSet set = block.GetChannelSet();
  set.channels[0][5] = 0.75f;
  source.WriteBlock(0, set);
  ASSERT_TRUE(target.CopyDecimatedData(source, {}));
  const AudioCache::LevelValues level = target.ReadLevel(10, 0, 1000);
  EXPECT_TRUE(level.complete);
  EXPECT_EQ(level.values[1], 0.75f);
}

// Every step of every level equals the (min, max) of its frames, also where a step spans two
// chunks or two block writes, and for the levels merged from a finer one (24 from 12, 386 from
// 193, ...).
TEST(AudioCacheTest, DecimatedLevelsHoldTheMinimumAndMaximumOfEachStep) {
  constexpr std::uint64_t kFrames = 2 * AudioCache::kChunkFrames + 5000;
  constexpr std::uint64_t kSplit = AudioCache::kChunkFrames + 7001;
  const std::set<std::uint32_t> levels = {12, 24, 48, 96, 193, 386, 773, 1547};
  AudioCache cache("c", 44100, kFrames);
  cache.SetDecimationLevels(levels);
  ChannelBuffer block(2, kFrames);
  ChannelSet written = block.GetChannelSet();
  for (std::uint64_t i = 0; i < kFrames; ++i) {
    written.channels[0][i] = static_cast<float>((i * 7919) % 2003) / 2003.0f - 0.5f;
    written.channels[1][i] = static_cast<float>((i * 104729) % 1009) / 1009.0f - 0.5f;
  }
  const ChannelSet head = ChannelSet::FrameRange(written, 0, kSplit);
  const ChannelSet tail = ChannelSet::FrameRange(written, kSplit, kFrames - kSplit);
  cache.WriteBlock(kSplit, tail);
  cache.WriteBlock(0, head);
  for (const std::uint32_t level : levels) {
    const AudioCache::LevelValues values = cache.ReadLevel(level, 0, kFrames);
    ASSERT_TRUE(values.complete) << level;
    ASSERT_EQ(values.values.size(), 2 * ((kFrames + level - 1) / level)) << level;
    for (std::uint64_t step = 0; step * level < kFrames; ++step) {
      float low = 1;
      float high = -1;
      for (std::uint64_t frame = step * level; frame < std::min(kFrames, (step + 1) * level); ++frame) {
        for (std::uint64_t c = 0; c < 2; ++c) {
          low = std::min(low, written.channels[c][frame]);
          high = std::max(high, written.channels[c][frame]);
        }
      }
      ASSERT_EQ(values.values[2 * step], low) << level << " " << step;
      ASSERT_EQ(values.values[2 * step + 1], high) << level << " " << step;
    }
  }
}

// Runs CopyAudioData of `source` into `target` as an operation, cancelled first when asked;
// gives its result and the progress it set.
std::pair<bool, double> CopyOnWorker(AudioCache& target, const AudioCache& source, bool cancel) {
  thread::OperationQueue queue(thread::testing::FixedWorkers(1), "Copy");
  std::pair<bool, double> result{false, -1};
  bool done = false;
  queue.AddOperation(
      [&](thread::Operation& operation) {
        if (cancel) operation.Cancel();
        result.first = target.CopyAudioData(operation, source);
        result.second = operation.GetProgress().progress;
      },
      [&done](thread::Operation&) { done = true; });
  EXPECT_TRUE(thread::testing::DrainUntil(queue, [&done] { return done; }));
  return result;
}

TEST(AudioCacheTest, CopyAudioDataCopiesTheSourceUntilCancelledOrIncomplete) {
  constexpr std::uint64_t kFrames = AudioCache::kChunkFrames + 1000;
  AudioCache source("s", 44100, kFrames);
  ChannelBuffer block(2, kFrames);
  ChannelSet written = block.GetChannelSet();
  for (std::uint64_t i = 0; i < kFrames; ++i) {
    written.channels[0][i] = static_cast<float>(i % 100) / 100.0f;
    written.channels[1][i] = -written.channels[0][i];
  }
  source.WriteBlock(0, written);
  ChannelBuffer buffer(2, kFrames);
  ChannelSet read = buffer.GetChannelSet();

  AudioCache target("t", 44100, kFrames);
  EXPECT_EQ(CopyOnWorker(target, source, false), std::make_pair(true, 1.0));
  ASSERT_TRUE(target.Read(AudioCache::kAudio, 0, read).complete);
  for (std::uint64_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(read.channels[c], read.channels[c] + kFrames, written.channels[c])) << c;
  }

  AudioCache cancelled("c", 44100, kFrames);
  EXPECT_FALSE(CopyOnWorker(cancelled, source, true).first);
  EXPECT_FALSE(cancelled.HasChunk(0));

  // A source missing its second chunk: the first is copied, then the copy stops.
  AudioCache partial("p", 44100, kFrames);
  ChannelSet head = written;
  head.frameCount = 10;
  partial.WriteBlock(0, head);
  AudioCache fromPartial("f", 44100, kFrames);
  EXPECT_FALSE(CopyOnWorker(fromPartial, partial, false).first);
  EXPECT_TRUE(fromPartial.HasChunk(0));
  EXPECT_FALSE(fromPartial.HasChunk(1));
}

// A worker publishing a chunk while a block write grows the table: the chunk must be in the
// grown table. The race has no hook to hold it open, so it is tried many times over a table
// large enough that the copy takes a while, with the worker starting at varying delays (for
// a few seconds at most, which sanitizer builds need).
TEST(AudioCacheTest, AChunkPublishedWhileTheTableGrowsIsKept) {
  constexpr std::uint64_t kChunks = 4096;
  constexpr int kTries = 400;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  ChannelBuffer frame(2, 1);
  for (int attempt = 0; attempt < kTries && std::chrono::steady_clock::now() < deadline; ++attempt) {
    // A high rate keeps the band storage of this long length small.
    AudioCache cache("c", 192000, kChunks * AudioCache::kChunkFrames);
    AudioCache::Chunk chunk = AudioCache::MakeChunk();
    std::atomic<bool> go{false};
    bool published = false;
    std::thread worker([&] {
      while (!go.load()) {
      }
      for (int spin = 0; spin < (attempt % 20) * 200; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
      published = cache.PublishChunk(0, std::move(chunk));
    });
    go.store(true);
    cache.WriteBlock(cache.GetLength(), frame.GetChannelSet());
    worker.join();
    ASSERT_TRUE(published);
    ASSERT_TRUE(cache.HasChunk(0)) << "attempt " << attempt;
    cache.ReclaimRetired();
  }
}

TEST(AudioCacheTest, RegionStrategyResolvesItsRegion) {
  RegionCacheStrategy strategy(9);
  EXPECT_EQ(strategy.GetPriority(), CacheStrategy::NORMAL);
  EXPECT_EQ(strategy.GetDataKinds(), std::vector<int>{0});
  EXPECT_TRUE(strategy.GetRegions(100).Empty());
  strategy.SetRegion(10, -1);
  EXPECT_EQ(strategy.GetRegions(100), RangeSet({{10, 100}}));
  strategy.SetActiveRegion(0, 50);
  EXPECT_EQ(strategy.GetRegions(30), RangeSet({{0, 30}}));
  strategy.SetDecimations({0, -3, 12});
  EXPECT_EQ(strategy.GetDecimationLevels(), std::set<std::uint32_t>{12});
}

}  // namespace
}  // namespace velmor::audio
