#include "velmor/audio/AudioCacheStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "SyntheticDecoder.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/audio/AudioCacheIdentifierListener.h"
#include "velmor/audio/RegionCacheStrategy.h"
#include "velmor/audio/ScopedCacheStrategy.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::audio {
namespace {

using testing::SyntheticDecoder;
using testing::SyntheticSample;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

constexpr std::uint64_t kChunk = AudioCache::kChunkFrames;

struct Outcome {
  std::shared_ptr<AudioCache> cache;
  AudioCacheStatus status{};
  int calls = 0;
  std::thread::id thread;
};

// A store over synthetic files: each file exists on disk (empty) and the factory gives the
// decoder configured for its name; names without options have no decoder.
class AudioCacheStoreTest : public ::testing::Test {
 protected:
  AudioCacheStoreTest() : folder_(velmor::testing::MakeTestFolder("audio-cache")) {}

  std::string AddFile(const std::string& name, SyntheticDecoder::Options options) {
    options_[name] = options;
    return Touch(name);
  }
  std::string Touch(const std::string& name) {
    const auto path = folder_ / name;
    std::ofstream(path).put('x');
    return path.string();
  }

  void MakeStore(std::int64_t limitInMb = -1) {
    store_ = std::make_unique<AudioCacheStore>(
        queue_,
        [this](const std::filesystem::path& path) -> std::unique_ptr<AudioDecoder> {
          const auto found = options_.find(path.filename().string());
          if (found == options_.end()) return nullptr;
          return std::make_unique<SyntheticDecoder>(found->second);
        },
        limitInMb);
  }

  void Pump() {
    queue_.ProcessCompletions();
    store_->ProcessMainThread();
  }
  bool PumpUntil(const std::function<bool()>& condition) {
    return velmor::testing::WaitUntil([&] {
      Pump();
      return condition();
    });
  }

  // Requests the file and pumps until its completion ran.
  Outcome Load(const std::string& path, const std::shared_ptr<AudioCacheStore::Request>& request) {
    Outcome outcome;
    Request(path, request, outcome);
    EXPECT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
    return outcome;
  }
  // Requests the file; its completion fills `outcome`, which must outlive the request.
  void Request(const std::string& path, const std::shared_ptr<AudioCacheStore::Request>& request, Outcome& outcome) {
    store_->UpdateRequest(
        path,
        [&outcome](std::shared_ptr<AudioCache> cache, AudioCacheStatus status) {
          outcome.cache = std::move(cache);
          outcome.status = status;
          outcome.thread = std::this_thread::get_id();
          ++outcome.calls;
        },
        request);
  }
  bool WaitComplete(const AudioCache& cache) {
    return PumpUntil([&] { return cache.IsLevelReady() && cache.IsDerivedComplete(); });
  }

  std::filesystem::path folder_;
  std::map<std::string, SyntheticDecoder::Options> options_;
  thread::OperationQueue queue_{[] {
                                  thread::OperationQueue::Configuration configuration;
                                  configuration.threadCount = 2;
                                  return configuration;
                                }(),
                                "StudioOperationQueue"};
  std::unique_ptr<AudioCacheStore> store_;
};

void ExpectSynthetic(AudioCache& cache, std::uint64_t first, std::uint64_t count) {
  ChannelBuffer buffer(2, count);
  ChannelSet set = buffer.GetChannelSet();
  const AudioCache::ReadResult read = cache.Read(0, first, set);
  ASSERT_TRUE(read.complete);
  for (std::uint64_t i = 0; i < read.count; ++i) {
    ASSERT_EQ(set.channels[0][i], SyntheticSample(first + i, 0)) << first + i;
    ASSERT_EQ(set.channels[1][i], SyntheticSample(first + i, 1)) << first + i;
  }
}

TEST_F(AudioCacheStoreTest, LoadsOnWorkersCompletesOnThePumpAndAtOnceWhenReady) {
  const std::string path = AddFile("s16.wav", {});
  MakeStore();
  LogCapture log;
  const Outcome outcome = Load(path, store_->MakeRequest(0));
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, kAudioCacheReady);
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());
  ASSERT_TRUE(outcome.cache);
  EXPECT_TRUE(log.Contains(logging::channel::Audio, logging::Severity::Info,
                           "Creating audio cache store resource for '" + path + "'"));
  EXPECT_EQ(outcome.cache->GetSampleRate(), 44100);
  EXPECT_EQ(outcome.cache->GetLength(), 44100u);
  EXPECT_DOUBLE_EQ(outcome.cache->GetLengthInSeconds(), 1.0);
  ASSERT_TRUE(WaitComplete(*outcome.cache));
  ChannelBuffer buffer(2, 2 * 44100);
  ChannelSet set = buffer.GetChannelSet();
  const AudioCache::ReadResult read = outcome.cache->Read(0, 0, set);
  EXPECT_EQ(read.count, 44100u);
  EXPECT_TRUE(read.complete);
  ExpectSynthetic(*outcome.cache, 0, 44100);
  EXPECT_EQ(set.channels[0][44100], 0.0f);

  int calls = 0;
  EXPECT_TRUE(store_->UpdateRequest(
      path,
      [&](std::shared_ptr<AudioCache> cache, AudioCacheStatus status) {
        ++calls;
        EXPECT_EQ(cache, outcome.cache);
        EXPECT_EQ(status, kAudioCacheReady);
      },
      store_->MakeRequest(0)));
  EXPECT_EQ(calls, 1);
}

TEST_F(AudioCacheStoreTest, FailuresGiveTheirStatus) {
  struct Case {
    std::string name;
    std::optional<SyntheticDecoder::Options> options;  // none: no decoder
    bool exists;
    AudioCacheStatus status;
  };
  SyntheticDecoder::Options invalid;
  invalid.valid = false;
  SyntheticDecoder::Options failsFirst;
  failsFirst.failAt = 100;
  const std::vector<Case> cases = {
      {"missing.wav", SyntheticDecoder::Options{}, false, kAudioCacheFileMissing},
      {"x.xyz", std::nullopt, true, kAudioCacheDecoderNotCreated},
      {"bad.wav", invalid, true, kAudioCacheDecoderNotCreated},
      {"truncated.flac", failsFirst, true, kAudioCacheDecodeFailed},
  };
  MakeStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.options) options_[c.name] = *c.options;
    const std::string path = c.exists ? Touch(c.name) : (folder_ / c.name).string();
    const Outcome outcome = Load(path, store_->MakeRequest(0));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_FALSE(outcome.cache);
    EXPECT_EQ(outcome.calls, 1);
  }
  // Once nobody waits for a failure it is forgotten: the file that now exists loads.
  options_["missing.wav"] = {};
  Touch("missing.wav");
  EXPECT_EQ(Load((folder_ / "missing.wav").string(), store_->MakeRequest(0)).status, kAudioCacheReady);
}

TEST_F(AudioCacheStoreTest, ADecodeErrorAfterTheFirstChunkLeavesTheRestMissingWithOneError) {
  SyntheticDecoder::Options options;
  options.length = 3 * kChunk;
  options.failAt = kChunk + 10;
  const std::string path = AddFile("damaged.flac", options);
  MakeStore();
  LogCapture log;
  const Outcome outcome = Load(path, store_->MakeRequest(0));
  ASSERT_EQ(outcome.status, kAudioCacheReady);
  ASSERT_TRUE(PumpUntil([&] { return !log.Messages(logging::channel::Audio, logging::Severity::Error).empty(); }));
  for (int i = 0; i < 20; ++i) Pump();
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            std::vector<std::string>{"Failed to decode '" + path + "' at frame " + std::to_string(kChunk + 10)});
  ChannelBuffer buffer(2, 3 * kChunk);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_FALSE(outcome.cache->Read(0, 0, set).complete);
  EXPECT_TRUE(outcome.cache->HasChunk(0));
}

TEST_F(AudioCacheStoreTest, MadeCachesAreKeyedByNameRateAndLength) {
  MakeStore();
  auto cache = store_->RequestCache("scene-12/deck-7", 44100, 88200);
  EXPECT_EQ(cache->GetIdentifier(), "cache://scene-12/deck-7?sample_rate=44100&length=88200");
  EXPECT_EQ(AudioCacheStore::MakeCacheIdentifier("Master121.000000", 44100.5, 0),
            "cache://Master121.000000?sample_rate=44100.5&length=0");
  EXPECT_EQ(store_->RequestCache("scene-12/deck-7", 44100, 88200), cache);

  int calls = 0;
  store_->UpdateRequest(
      cache->GetIdentifier(),
      [&](std::shared_ptr<AudioCache> found, AudioCacheStatus status) {
        ++calls;
        EXPECT_EQ(found, cache);
        EXPECT_EQ(status, kAudioCacheReady);
      },
      store_->MakeRequest(0));
  store_->UpdateRequest(
      "cache://unknown?sample_rate=1&length=1",
      [&](std::shared_ptr<AudioCache> found, AudioCacheStatus status) {
        ++calls;
        EXPECT_FALSE(found);
        EXPECT_EQ(status, kAudioCacheFileMissing);
      },
      store_->MakeRequest(0));
  EXPECT_EQ(calls, 2);

  ChannelBuffer block(2, 16);
  cache->WriteBlock(0, block.GetChannelSet());
  std::weak_ptr<AudioCache> weak = cache;
  cache.reset();
  EXPECT_TRUE(weak.expired());
  Pump();
  const auto again = store_->RequestCache("scene-12/deck-7", 44100, 88200);
  EXPECT_FALSE(again->HasChunk(0));
}

struct RecordingListener : AudioCache::Listener {
  void OnUpdate(std::uint32_t kinds, std::int32_t level, std::uint64_t first, std::uint64_t end) override {
    updates.push_back({kinds, level, first, end});
  }
  std::vector<std::tuple<std::uint32_t, std::int32_t, std::uint64_t, std::uint64_t>> updates;
};

TEST_F(AudioCacheStoreTest, BlockWritesGrowARecordingCache) {
  MakeStore();
  auto cache = store_->RequestCache("recording_cache_1", 48000, 0);
  RecordingListener listener;
  cache->AddListener(&listener);
  ChannelBuffer block(2, 256);
  ChannelSet set = block.GetChannelSet();
  std::fill_n(set.channels[0], 256, 0.25f);
  std::fill_n(set.channels[1], 256, -0.25f);
  cache->WriteBlock(1000, set);
  EXPECT_EQ(cache->GetLength(), 1256u);
  cache->NotifyListeners(AudioCache::kAudioMask, 0, 1000, 5000);
  EXPECT_EQ(listener.updates, (decltype(listener.updates){{1u, 0, 1000u, 1256u}}));

  // Frames never written read as zeros; the chunk that holds them exists, so they count as held.
  ChannelBuffer out(2, 1256);
  ChannelSet read = out.GetChannelSet();
  const AudioCache::ReadResult result = cache->Read(0, 0, read);
  EXPECT_EQ(result.count, 1256u);
  EXPECT_EQ(read.channels[0][999], 0.0f);
  EXPECT_EQ(read.channels[0][1000], 0.25f);
  EXPECT_EQ(read.channels[1][1255], -0.25f);
  cache->RemoveListener(&listener);
}

TEST_F(AudioCacheStoreTest, StrategyErrorsAreLoggedWithTheHook) {
  MakeStore();
  auto cache = store_->RequestCache("x", 44100, 10);
  auto strategy = std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL);
  struct Case {
    std::function<void()> call;
    std::string error;
  };
  const std::string id = cache->GetIdentifier();
  const std::vector<Case> cases = {
      {[&] { store_->AddStrategy("x", strategy); }, "Failed to add strategy for 'x', resource does not exist"},
      {[&] { store_->AddStrategy(id, strategy); }, ""},
      {[&] { store_->AddStrategy(id, strategy); }, "Failed to add strategy for '" + id + "', strategy already added"},
      {[&] { store_->RemoveStrategy(id, strategy); }, ""},
      {[&] { store_->RemoveStrategy(id, strategy); }, "Failed to remove strategy for '" + id + "', strategy not found"},
      {[&] { store_->RemoveStrategy("x", strategy); }, "Failed to remove strategy for 'x', resource does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    LogCapture log;
    ErrorHookRecorder hook;
    c.call();
    const auto errors = log.Messages(logging::channel::Audio, logging::Severity::Error);
    EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(hook.Calls(), c.error.empty() ? 0 : 1);
  }
}

TEST_F(AudioCacheStoreTest, AScopedStrategyStaysAttachedWhileItLivesAndNeverOutlivesItsCache) {
  MakeStore();
  auto cache = store_->RequestCache("scoped", 44100, 10);
  const std::string id = cache->GetIdentifier();
  auto strategy = std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL);
  const std::weak_ptr<CacheStrategy> watched = strategy;
  LogCapture log;
  auto first = std::make_unique<ScopedCacheStrategy>(*store_, cache, strategy);
  auto second = std::make_unique<ScopedCacheStrategy>(*store_, cache, strategy);  // refused by the store
  strategy.reset();
  first.reset();  // detaches
  EXPECT_FALSE(watched.expired()) << "the refused one still holds the strategy";
  second.reset();  // refused: the strategy is no longer attached
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"Failed to add strategy for '" + id + "', strategy already added",
                                      "Failed to remove strategy for '" + id + "', strategy not found"}));
  EXPECT_TRUE(watched.expired());

  log.Clear();
  auto orphan = std::make_unique<ScopedCacheStrategy>(*store_, cache,
                                                      std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL));
  cache.reset();
  orphan.reset();
  { const ScopedCacheStrategy none(*store_, nullptr, std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL)); }
  EXPECT_TRUE(log.Messages(logging::channel::Audio).empty()) << "no call into the store without a cache";
}

TEST_F(AudioCacheStoreTest, AddingAStrategyIsLoggedWhenTheAudioChannelIsVerbose) {
  MakeStore();
  auto cache = store_->RequestCache("x", 44100, 10);
  const std::string id = cache->GetIdentifier();
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    LogCapture log;
    logging::channel::Audio.SetVerbose(verbose);
    store_->AddStrategy(id, std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL));
    logging::channel::Audio.SetVerbose(false);
    const auto lines = log.Messages(logging::channel::Audio, logging::Severity::Info);
    EXPECT_EQ(lines, verbose ? std::vector<std::string>{"Adding strategy for '" + id + "'"}
                             : std::vector<std::string>{});
  }
}

TEST_F(AudioCacheStoreTest, AnInvalidLimitFallsBackTo500MbWithAWarning) {
  const std::vector<std::pair<std::int64_t, std::uint64_t>> cases = {{-1, 500}, {0, 500}, {-5, 500}, {3, 3}};
  for (const auto& [limit, megabytes] : cases) {
    SCOPED_TRACE(limit);
    LogCapture log;
    MakeStore(limit);
    EXPECT_EQ(store_->GetSizeLimitInBytes(), megabytes * 1024 * 1024);
    const auto warnings = log.Messages(logging::channel::Audio, logging::Severity::Warning);
    const bool invalid = limit != -1 && limit < 1;
    EXPECT_EQ(warnings, invalid ? std::vector<std::string>{"Audio cache store size limit " + std::to_string(limit) +
                                                           " MB is invalid, using 500 MB"}
                                : std::vector<std::string>{});
  }
}

TEST_F(AudioCacheStoreTest, DataThatCannotBeEvictedPastTheLimitWarnsOncePerCrossing) {
  MakeStore(1);
  auto cache = store_->RequestCache("recording", 44100, 3 * kChunk);
  ChannelBuffer block(2, 3 * kChunk);
  LogCapture log;
  cache->WriteBlock(0, block.GetChannelSet());
  Pump();
  Pump();
  const std::vector<std::string> once = {"Audio cache store is over its size limit (1 MB in use)"};
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Warning), once);
  // Back under the limit and over it again: a new crossing, a new warning.
  cache.reset();
  Pump();
  cache = store_->RequestCache("recording", 44100, 3 * kChunk);
  cache->WriteBlock(0, block.GetChannelSet());
  Pump();
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Warning).size(), 2u);
}

TEST_F(AudioCacheStoreTest, DecimationLevelsOfStrategiesAreComputed) {
  const std::string path = AddFile("levels.wav", {});
  MakeStore();
  const auto request = store_->MakeRequest(0);
  const Outcome outcome = Load(path, request);
  auto strategy = std::make_shared<RegionCacheStrategy>(CacheStrategy::LOW, std::vector<int>{1});
  strategy->SetDecimationLevels({12, 24, 48, 96, 193, 386, 773, 1547});
  store_->AddStrategy(path, strategy);
  ASSERT_TRUE(PumpUntil([&] { return outcome.cache->GetDecimationLevels().size() == 8; }));
  ASSERT_TRUE(WaitComplete(*outcome.cache));
  EXPECT_EQ(outcome.cache->GetSmallestDecimationLevel(), 12u);

  const AudioCache::LevelValues level = outcome.cache->ReadLevel(12, 0, 44100);
  EXPECT_TRUE(level.complete);
  EXPECT_EQ(level.valuesPerFrame, 2);
  ASSERT_EQ(level.values.size(), 2u * 3675);
  for (std::uint64_t step = 0; step < 3675; ++step) {
    float low = 1, high = -1;
    for (std::uint64_t frame = step * 12; frame < std::min<std::uint64_t>(44100, step * 12 + 12); ++frame) {
      for (std::uint64_t c = 0; c < 2; ++c) {
        low = std::min(low, SyntheticSample(frame, c));
        high = std::max(high, SyntheticSample(frame, c));
      }
    }
    ASSERT_EQ(level.values[2 * step], low) << step;
    ASSERT_EQ(level.values[2 * step + 1], high) << step;
  }
  const AudioCache::LevelValues absent = outcome.cache->ReadLevel(7, 0, 44100);
  EXPECT_TRUE(absent.values.empty());
  EXPECT_FALSE(absent.complete);

  const AudioCache::LevelValues zero = outcome.cache->ReadLevel(0, 10, 3);
  EXPECT_EQ(zero.valuesPerFrame, 1);
  ASSERT_EQ(zero.values.size(), 3u);
  const float left = SyntheticSample(10, 0), right = SyntheticSample(10, 1);
  EXPECT_EQ(zero.values[0], std::fabs(left) >= std::fabs(right) ? left : right);

  // Frequency bands: one step of 512 frames, eight values each.
  EXPECT_EQ(outcome.cache->GetFrequencyValueCount(), 696u);
  ChannelBuffer bands(1, 696);
  ChannelSet set = bands.GetChannelSet();
  const AudioCache::ReadResult read = outcome.cache->Read(AudioCache::kFrequency, 0, set);
  EXPECT_EQ(read.count, 696u);
  EXPECT_TRUE(read.complete);
  const Color colour = outcome.cache->GetColorAt(0.5);
  EXPECT_EQ(colour.alpha, 1.0);
  EXPECT_GE(colour.red, 0.2);
}

TEST_F(AudioCacheStoreTest, EvictionKeepsMemoryUnderTheLimitAndRedecodesWhatIsRead) {
  SyntheticDecoder::Options options;
  options.length = 4 * kChunk;
  MakeStore(4);
  std::vector<std::shared_ptr<AudioCacheStore::Request>> requests;
  std::vector<std::shared_ptr<AudioCache>> caches;
  auto kept = std::make_shared<RegionCacheStrategy>(CacheStrategy::NORMAL);
  kept->SetRegion(0, 2 * kChunk);
  for (int i = 0; i < 4; ++i) {
    const std::string path = AddFile("f" + std::to_string(i) + ".wav", options);
    requests.push_back(store_->MakeRequest(0));
    caches.push_back(Load(path, requests.back()).cache);
    if (i == 0) store_->AddStrategy(path, kept);
  }
  const auto allDecodedOnce = [&] {
    return std::all_of(caches.begin(), caches.end(), [](const auto& cache) { return cache->IsDerivedComplete(); });
  };
  std::uint64_t peak = 0;
  ASSERT_TRUE(PumpUntil([&] {
    peak = std::max(peak, store_->GetMemoryInUse());
    return allDecodedOnce();
  }));
  Pump();
  EXPECT_LE(store_->GetMemoryInUse(), 4 * 1024 * 1024 + AudioCache::kChunkBytes);
  EXPECT_TRUE(caches[0]->HasChunk(0));
  EXPECT_TRUE(caches[0]->HasChunk(1));

  // Some chunk of another file went; reading it brings it back.
  std::optional<std::pair<int, std::uint64_t>> evicted;
  for (int i = 1; i < 4 && !evicted; ++i) {
    for (std::uint64_t c = 0; c < 4 && !evicted; ++c) {
      if (!caches[i]->HasChunk(c)) evicted = {{i, c}};
    }
  }
  ASSERT_TRUE(evicted);
  AudioCache& cache = *caches[evicted->first];
  ChannelBuffer buffer(2, 256);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_FALSE(cache.Read(0, evicted->second * kChunk, set).complete);
  ASSERT_TRUE(PumpUntil([&] { return cache.HasChunk(evicted->second); }));
  ExpectSynthetic(cache, evicted->second * kChunk, 256);
}

TEST_F(AudioCacheStoreTest, ReadsOnAnotherThreadSurviveEviction) {
  SyntheticDecoder::Options options;
  options.length = 4 * kChunk;
  const std::string path = AddFile("voice.wav", options);
  MakeStore(1);
  const auto request = store_->MakeRequest(0);
  const Outcome outcome = Load(path, request);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> wrong{0};
  std::thread voice([&] {
    ChannelBuffer buffer(2, 256);
    std::uint64_t position = 0;
    while (!stop) {
      ChannelSet set = buffer.GetChannelSet();
      const AudioCache::ReadResult read = outcome.cache->Read(0, position, set);
      if (read.complete && set.channels[1][0] != SyntheticSample(position, 1)) ++wrong;
      position = (position + 256 * 97) % options.length;
    }
  });
  for (int turn = 0; turn < 300; ++turn) {
    Pump();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  voice.join();
  EXPECT_EQ(wrong, 0u);
  // Chunks retired while the reader was inside a read are freed on the turns after it left.
  EXPECT_TRUE(PumpUntil([&] { return store_->GetMemoryInUse() <= 1024 * 1024 + AudioCache::kChunkBytes; }));
}

TEST_F(AudioCacheStoreTest, ReleaseWaitsForTheJobAndReKeyTellsTheListeners) {
  std::atomic<bool> hold{false};
  SyntheticDecoder::Options options;
  options.length = 8 * kChunk;
  options.hold = &hold;
  const std::string path = AddFile("take.wav", options);
  MakeStore();
  const auto request = store_->MakeRequest(0);
  const Outcome outcome = Load(path, request);
  std::string renamed;
  AudioCacheIdentifierListener listener(outcome.cache, [&](const std::string& id) { renamed = id; });
  hold = true;
  Pump();  // starts decoding the other chunks, held in the decoder
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hold = false;
  });
  store_->ReleasePaths({path});
  release.join();
  EXPECT_FALSE(hold);

  const std::string moved = (folder_ / "moved.wav").string();
  std::filesystem::rename(path, moved);
  options_["moved.wav"] = options;
  options_["moved.wav"].hold = nullptr;
  store_->ReKey(path, moved);
  EXPECT_EQ(renamed, moved);
  EXPECT_EQ(outcome.cache->GetIdentifier(), moved);
  const Outcome again = Load(moved, store_->MakeRequest(0));
  EXPECT_EQ(again.cache, outcome.cache);
  EXPECT_TRUE(WaitComplete(*outcome.cache));
}

TEST_F(AudioCacheStoreTest, AFileReKeyedWhileItOpensStillCompletes) {
  std::atomic<bool> hold{true};
  SyntheticDecoder::Options options;
  options.length = 2 * kChunk;
  options.hold = &hold;
  const std::string path = AddFile("take.wav", options);
  const std::string moved = (folder_ / "moved.wav").string();
  MakeStore();
  const auto request = store_->MakeRequest(0);
  Outcome outcome;
  Request(path, request, outcome);
  Pump();  // the opening job starts and waits in the decoder
  store_->ReKey(path, moved);
  hold = false;
  ASSERT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
  EXPECT_EQ(outcome.status, kAudioCacheReady);
  EXPECT_TRUE(WaitComplete(*outcome.cache));
  EXPECT_EQ(outcome.cache->GetIdentifier(), moved);
}

}  // namespace
}  // namespace velmor::audio
