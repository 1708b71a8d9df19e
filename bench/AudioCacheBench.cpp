// The audio cache: what a voice pays to read a block on the audio thread, and what a long
// source costs to load through the store compared with reading its decoder once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "SyntheticDecoder.h"
#include "velmor/audio/AudioCacheStore.h"
#include "velmor/thread/OperationQueue.h"

namespace {

using velmor::audio::AudioCache;
using velmor::audio::AudioCacheStore;
using velmor::audio::AudioDecoder;
using velmor::audio::ChannelBuffer;
using velmor::audio::ChannelSet;
using velmor::audio::testing::SyntheticDecoder;

// Five minutes at 44.1 kHz.
constexpr std::uint32_t kLongSource = 5 * 60 * 44100;

SyntheticDecoder::Options LongSource() {
  SyntheticDecoder::Options options;
  options.length = kLongSource;
  return options;
}

void BM_AudioCacheRead256(benchmark::State& state) {
  AudioCache cache("bench", 44100, 4 * AudioCache::kChunkFrames);
  ChannelBuffer block(2, 4 * AudioCache::kChunkFrames);
  cache.WriteBlock(0, block.GetChannelSet());
  ChannelBuffer buffer(2, 256);
  std::uint64_t position = 0;
  for (auto _ : state) {
    ChannelSet set = buffer.GetChannelSet();
    benchmark::DoNotOptimize(cache.Read(AudioCache::kAudio, position, set));
    position = (position + 256) % (4 * AudioCache::kChunkFrames - 256);
  }
}
BENCHMARK(BM_AudioCacheRead256)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecoderReadOnce(benchmark::State& state) {
  ChannelBuffer buffer(2, AudioCache::kChunkFrames);
  for (auto _ : state) {
    SyntheticDecoder decoder(LongSource());
    for (std::uint64_t position = 0; position < kLongSource; position += AudioCache::kChunkFrames) {
      ChannelSet set = buffer.GetChannelSet();
      decoder.Read(position, set);
    }
  }
}
BENCHMARK(BM_DecoderReadOnce)->Unit(benchmark::kMillisecond);

void BM_StoreRequestToComplete(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "velmor-audio-cache-bench";
  std::filesystem::create_directories(folder);
  const auto path = folder / "long.wav";
  std::ofstream(path).put('x');
  velmor::thread::OperationQueue::Configuration configuration;
  configuration.threadCount = 8;
  velmor::thread::OperationQueue queue(configuration, "StudioOperationQueue");
  for (auto _ : state) {
    AudioCacheStore store(
        queue, [](const std::filesystem::path&) -> std::unique_ptr<AudioDecoder> {
          return std::make_unique<SyntheticDecoder>(LongSource());
        },
        -1);
    std::shared_ptr<AudioCache> cache;
    const auto request = store.MakeRequest(0);
    store.UpdateRequest(path.string(), [&cache](std::shared_ptr<AudioCache> ready, auto) { cache = ready; }, request);
    while (!cache || !cache->IsLevelReady() || !cache->IsDerivedComplete()) {
      queue.ProcessCompletions();
      store.ProcessMainThread();
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreRequestToComplete)->Unit(benchmark::kMillisecond);

}  // namespace
