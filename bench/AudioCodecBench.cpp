// Decode throughput of our decoders against sox decoding the same files to raw floats, and
// MP3 encoding against the lame command, measured in the same run. Compare the frames-per-
// second counters of each pair: BM_Decode/<format> against BM_SoxDecode/<format>, and
// BM_Mp3Encode against BM_LameEncode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioBenchFiles.h"
#include "velmor/audio/AudioDecoderFactory.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/MP3AudioEncoder.h"

namespace {

constexpr int kSeconds = 60;
constexpr std::uint64_t kRate = 44100;
constexpr std::uint64_t kFrames = static_cast<std::uint64_t>(kSeconds) * kRate;
const char* const kFormats[] = {"wav", "flac", "ogg", "mp3"};

// A minute of a sine sweep in each format, made once per run.
std::filesystem::path Fixture(const std::string& format) { return velmor::bench::SweepFile(kSeconds, format); }

void SetFrameRate(benchmark::State& state) {
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Decode(benchmark::State& state) {
  const auto path = Fixture(kFormats[state.range(0)]);
  state.SetLabel(kFormats[state.range(0)]);
  velmor::audio::ChannelBuffer buffer(2, 4096);
  for (auto _ : state) {
    auto decoder = velmor::audio::CreateAudioDecoder(path);
    std::uint64_t frames = 0;
    for (;;) {
      auto set = buffer.GetChannelSet();
      if (!decoder->Read(frames, set) || set.frameCount == 0) break;
      frames += set.frameCount;
    }
    benchmark::DoNotOptimize(frames);
  }
  SetFrameRate(state);
}
BENCHMARK(BM_Decode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoxDecode(benchmark::State& state) {
  const auto path = Fixture(kFormats[state.range(0)]);
  state.SetLabel(kFormats[state.range(0)]);
  for (auto _ : state) velmor::bench::RunCommand("sox '" + path.string() + "' -t f32 /dev/null");
  SetFrameRate(state);
}
BENCHMARK(BM_SoxDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mp3Encode(benchmark::State& state) {
  constexpr std::uint64_t kBlock = 1024;
  velmor::audio::ChannelBuffer buffer(2, kBlock);
  auto set = buffer.GetChannelSet();
  for (std::uint64_t i = 0; i < kBlock; ++i) {
    set.channels[0][i] = set.channels[1][i] = 0.5f * static_cast<float>(std::sin(i * 0.0627));
  }
  const auto out = velmor::bench::ScratchFolder() / "out.mp3";
  for (auto _ : state) {
    auto stream = std::make_shared<std::ofstream>(out, std::ios::binary | std::ios::trunc);
    velmor::audio::MP3AudioEncoder encoder(stream, kRate, static_cast<std::uint64_t>(5.0 * kRate), 2);
    for (std::uint64_t done = 0; done < kFrames; done += kBlock) encoder.Encode(set);
    benchmark::DoNotOptimize(encoder.Finish());
  }
  SetFrameRate(state);
}
BENCHMARK(BM_Mp3Encode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LameEncode(benchmark::State& state) {
  const auto wav = Fixture("wav");
  const auto out = velmor::bench::ScratchFolder() / "lame.mp3";
  for (auto _ : state) velmor::bench::RunCommand("lame --quiet --cbr -b 320 '" + wav.string() + "' '" + out.string() + "'");
  SetFrameRate(state);
}
BENCHMARK(BM_LameEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
