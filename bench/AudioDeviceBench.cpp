// The test output must call back on time, as a sound card does, or every timing-sensitive test
// of the audio path measures our pacing instead of the engine. The stream sits between every
// device callback and the engine, so moving a block through it must cost little more than
// copying the block: compare StreamPushAndPull256Stereo with Memcpy256Stereo (within 3×), and
// with BlockFifoWriteAndRead256Stereo, the ring's own two copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "velmor/audio/BlockFifo.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace {

using velmor::audio::ChannelBuffer;
using velmor::audio::ChannelSet;
using velmor::device::AudioDevice;
using velmor::device::AudioDeviceStream;
using velmor::device::ThreadDescription;

// Notes the time of each callback into storage made beforehand.
class TimingEngine : public AudioDevice::AudioListener {
 public:
  explicit TimingEngine(std::size_t capacity) : times_(capacity) {}
  void AboutToStart(std::uint64_t, double, std::uint64_t, std::uint64_t, const ThreadDescription&) override {}
  void Process(ChannelSet&, ChannelSet&) override {
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n < times_.size()) times_[n] = std::chrono::steady_clock::now();
    count_.store(n + 1, std::memory_order_release);
  }
  void Stopped() override {}

  std::size_t Count() const { return count_.load(std::memory_order_acquire); }
  const std::vector<std::chrono::steady_clock::time_point>& Times() const { return times_; }

 private:
  std::vector<std::chrono::steady_clock::time_point> times_;
  std::atomic<std::size_t> count_{0};
};

// One iteration waits for one callback of "Test Output" at 48 kHz; the counters give the 99th
// percentile of |period − nominal| and the mean period, in microseconds, and the dropouts the
// device counted over the run.
void TestOutputCallbackJitter(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const double nominalUs = frames * 1e6 / 48000.0;
  auto type = velmor::device::TestAudioIODeviceType();
  type->Scan();
  velmor::device::AudioDeviceConfiguration ids;
  ids.outputId = "Test Output [TEST]";
  auto device = type->CreateDevice("", "Test Output", ids, nullptr, std::make_shared<std::atomic<bool>>());
  TimingEngine engine(static_cast<std::size_t>(state.max_iterations) + 2);
  AudioDeviceStream stream(engine);
  if (!device || !device->Activate(48000, frames, std::nullopt, std::nullopt, stream)) {
    state.SkipWithError("Test Output did not start");
    return;
  }
  for (auto _ : state) {
    const std::size_t seen = engine.Count();
    while (engine.Count() == seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Stopping the device resets the stream's metrics: read them first.
  const std::uint64_t dropouts = stream.GetMetrics().dropoutCount;
  device.reset();
  state.counters["dropouts"] = static_cast<double>(dropouts);
  const std::size_t count = std::min(engine.Count(), engine.Times().size());
  std::vector<double> errors;
  double sum = 0.0;
  for (std::size_t i = 1; i < count; ++i) {
    const double periodUs =
        std::chrono::duration<double, std::micro>(engine.Times()[i] - engine.Times()[i - 1]).count();
    sum += periodUs;
    errors.push_back(std::abs(periodUs - nominalUs));
  }
  if (errors.empty()) return;
  std::sort(errors.begin(), errors.end());
  state.counters["p99_period_error_us"] = errors[errors.size() * 99 / 100];
  state.counters["mean_period_us"] = sum / static_cast<double>(errors.size());
  state.counters["nominal_period_us"] = nominalUs;
}
// Each size runs for 10 s of callbacks.
constexpr int kJitterSeconds = 10;
BENCHMARK(TestOutputCallbackJitter)->Arg(64)->Iterations(kJitterSeconds * 48000 / 64)->UseRealTime();
BENCHMARK(TestOutputCallbackJitter)->Arg(256)->Iterations(kJitterSeconds * 48000 / 256)->UseRealTime();

class NullEngine : public AudioDevice::AudioListener {
 public:
  void AboutToStart(std::uint64_t, double, std::uint64_t, std::uint64_t, const ThreadDescription&) override {}
  void Process(ChannelSet&, ChannelSet&) override {}
  void Stopped() override {}
};

// The engine pushes 256 stereo frames and the device callback takes them out.
void StreamPushAndPull256Stereo(benchmark::State& state) {
  NullEngine engine;
  AudioDeviceStream stream(engine);
  stream.AboutToStart(256, 48000, 0, 2, {});
  ChannelBuffer pushed(2, 256);
  ChannelBuffer played(2, 256);
  ChannelSet noInput;
  noInput.frameCount = 256;
  // The views are made once, as the engine and the device keep theirs: the loop times the stream.
  const ChannelSet block = pushed.GetChannelSet();
  ChannelSet output = played.GetChannelSet();
  for (auto _ : state) {
    stream.Push(block);
    stream.Process(noInput, output);
    benchmark::DoNotOptimize(output.channels[0][0]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * 256 * sizeof(float));
}
BENCHMARK(StreamPushAndPull256Stereo);

// The ring alone, written and read as the stream does: the floor under the stream's cost.
void BlockFifoWriteAndRead256Stereo(benchmark::State& state) {
  velmor::audio::BlockFifo fifo(4, 256, 2);
  ChannelBuffer pushed(2, 256);
  ChannelBuffer played(2, 256);
  const ChannelSet block = pushed.GetChannelSet();
  ChannelSet output = played.GetChannelSet();
  for (auto _ : state) {
    fifo.Write(block, 1, 0);
    fifo.Read(output, 1, 0);
    benchmark::DoNotOptimize(output.channels[0][0]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * 256 * sizeof(float));
}
BENCHMARK(BlockFifoWriteAndRead256Stereo);

// The same bytes copied once, for comparison.
void Memcpy256Stereo(benchmark::State& state) {
  std::vector<float> source(2 * 256, 0.5f);
  std::vector<float> destination(2 * 256);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * sizeof(float));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * 256 * sizeof(float));
}
BENCHMARK(Memcpy256Stereo);

}  // namespace
