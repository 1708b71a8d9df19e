// The audio cache: what a voice pays to read a block on the audio thread, and what loading a
// five-minute file through the store costs against reading its decoder once, in the same run.
// Compare BM_StoreRequestToComplete/<format> (request to every audio chunk held; the counter
// derived_ms adds the waveform's decimations and frequency bands) with BM_DecoderReadOnce/<format>.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "AudioBenchFiles.h"
#include "HeapUseCount.h"
#include "velmor/audio/AudioCacheStore.h"
#include "velmor/audio/AudioDecoderFactory.h"
#include "velmor/audio/RegionCacheStrategy.h"
#include "velmor/thread/OperationQueue.h"

namespace {

using velmor::audio::AudioCache;
using velmor::audio::AudioCacheStore;
using velmor::audio::ChannelBuffer;
using velmor::audio::ChannelSet;

constexpr int kLongSeconds = 5 * 60;
const char* const kFormats[] = {"flac", "mp3"};

void BM_AudioCacheRead256(benchmark::State& state) {
  AudioCache cache("bench", 44100, 4 * AudioCache::kChunkFrames);
  ChannelBuffer block(2, 4 * AudioCache::kChunkFrames);
  cache.WriteBlock(0, block.GetChannelSet());
  ChannelBuffer buffer(2, 256);
  std::uint64_t position = 0;
  std::uint64_t allocations = 0;
  {
    const velmor::device::testing::ScopedHeapUseCount heap;
    for (auto _ : state) {
      ChannelSet set = buffer.GetChannelSet();
      benchmark::DoNotOptimize(cache.Read(AudioCache::kAudio, position, set));
      position = (position + 256) % (4 * AudioCache::kChunkFrames - 256);
    }
    allocations = heap.Count();
  }
  // A voice's read on the audio thread must not touch the heap: this stays 0.
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_AudioCacheRead256)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare decoder reading the whole file in chunk-sized blocks, as the store's jobs do.
void BM_DecoderReadOnce(benchmark::State& state) {
  const auto path = velmor::bench::SweepFile(kLongSeconds, kFormats[state.range(0)]);
  state.SetLabel(kFormats[state.range(0)]);
  ChannelBuffer buffer(2, AudioCache::kChunkFrames);
  for (auto _ : state) {
    auto decoder = velmor::audio::CreateAudioDecoder(path);
    const std::uint64_t length = decoder->GetLengthInFrames();
    for (std::uint64_t position = 0; position < length; position += AudioCache::kChunkFrames) {
      ChannelSet set = buffer.GetChannelSet();
      decoder->Read(position, set);
    }
  }
}
BENCHMARK(BM_DecoderReadOnce)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A kind-0 request as the waveform makes it: once ready, a strategy asks for its eight
// decimation steps and the frequency bands.
void BM_StoreRequestToComplete(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto path = velmor::bench::SweepFile(kLongSeconds, kFormats[state.range(0)]);
  state.SetLabel(kFormats[state.range(0)]);
  velmor::thread::OperationQueue::Configuration configuration;
  configuration.threadCount = 8;
  velmor::thread::OperationQueue queue(configuration, "StudioOperationQueue");
  double derivedSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    AudioCacheStore store(queue, velmor::audio::CreateAudioDecoder, -1);
    auto strategy = std::make_shared<velmor::audio::RegionCacheStrategy>(1, std::vector<int>{1});
    strategy->SetDecimationLevels({12, 24, 48, 96, 193, 386, 773, 1547});
    std::shared_ptr<AudioCache> cache;
    const auto request = store.MakeRequest(0);
    store.UpdateRequest(
        path.string(),
        [&](std::shared_ptr<AudioCache> ready, auto) {
          cache = ready;
          strategy->SetActiveRegion(0, cache->GetLength());
          store.AddStrategy(cache->GetIdentifier(), strategy);
        },
        request);
    auto audioDone = Clock::time_point::max();
    while (!cache || !cache->IsDerivedComplete() || audioDone == Clock::time_point::max()) {
      queue.ProcessCompletions();
      store.ProcessMainThread();
      if (audioDone == Clock::time_point::max() && cache && cache->IsLevelReady()) audioDone = Clock::now();
    }
    state.SetIterationTime(std::chrono::duration<double>(audioDone - start).count());
    derivedSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["derived_ms"] = benchmark::Counter(derivedSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StoreRequestToComplete)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
