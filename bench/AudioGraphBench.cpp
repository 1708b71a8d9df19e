// The audio graph's renderer on the "Audio Graph" pool: a fused chain, a fan of single-node jobs
// into a mixer on 1, 2 and 4 workers, a two-thread semaphore ping-pong to compare hand-offs
// with, and the heap use and mutex locks of render threads over 10,000 cycles with fades and
// delay lines.
// The 256-frame block period at 48 kHz is 5.33 ms: "period_fraction" is the share of it a cycle
// takes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <optional>
#include <semaphore>
#include <thread>

#include "HeapUseCount.h"
#include "LockUseCount.h"
#include "render/RenderNodes.h"
#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/Renderer.h"
#include "velmor/thread/HighPerformanceThreadPool.h"

namespace {

using velmor::audio::Connection;
using velmor::audio::ConnectionType;

constexpr std::uint64_t kFrames = 256;
constexpr double kRate = 48000.0;
constexpr double kPeriodSeconds = kFrames / kRate;

std::atomic<std::uint64_t> gRenderThreadHeapUse{0};
std::atomic<std::uint64_t> gRenderThreadLocks{0};

// Counts a worker's heap use and mutex locks from its start until it stops.
class CountingWorker : public velmor::thread::HighPerformanceThreadPool::ThreadLifetimeObserver {
 public:
  void ThreadStarted() override {
    count_.emplace();
    locks_.emplace();
  }
  void ThreadStopped() override {
    gRenderThreadHeapUse += count_->Count();
    gRenderThreadLocks += locks_->Count();
    count_.reset();
    locks_.reset();
  }

 private:
  std::optional<velmor::device::testing::ScopedHeapUseCount> count_;
  std::optional<velmor::bench::ScopedLockUseCount> locks_;
};

// A graph, one plan of it and a pool, run cycle by cycle from the benchmark's thread.
class Plan {
 public:
  velmor::audio::Node& Add(const std::string& key, std::uint32_t channels) {
    auto node = velmor::render::CreateNode(key, static_cast<std::int32_t>(nodes_.size()), channels);
    node->Prepare(kFrames, kRate);
    graph.AddNode(node);
    nodes_.push_back(node);
    return *node;
  }
  void Connect(std::int32_t from, std::uint32_t fromPort, std::int32_t to, std::uint32_t toPort) {
    graph.Connect({from, fromPort, to, toPort, ConnectionType::Audio});
  }
  void Build(velmor::audio::Renderer::FadeSets fades = {}) {
    for (const auto& node : nodes_) events_.AddNode(*node, graph);
    renderer.Build(graph, std::move(fades), events_, kFrames, kRate, [this] { done_.release(); });
  }
  void Start(std::uint64_t workers, bool countHeapUse) {
    velmor::thread::HighPerformanceThreadPool::Configuration configuration;
    configuration.minimumThreads = configuration.maximumThreads = workers;
    if (countHeapUse) configuration.observerFactory = [] { return std::make_unique<CountingWorker>(); };
    pool_ = std::make_unique<velmor::thread::HighPerformanceThreadPool>("Audio Graph", std::move(configuration));
    pool_->Start();
  }
  void Stop() { pool_->Stop(); }
  void RunCycle() {
    renderer.ResetForCycle();
    renderer.QueueRootJobs(*pool_);
    done_.acquire();
  }

  velmor::audio::Graph graph;
  velmor::audio::Renderer renderer;

 private:
  std::vector<std::shared_ptr<velmor::audio::Node>> nodes_;
  velmor::audio::EventBufferTable events_;
  std::binary_semaphore done_{0};
  std::unique_ptr<velmor::thread::HighPerformanceThreadPool> pool_;
};

void ReportPeriodFraction(benchmark::State& state) {
  state.counters["period_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPeriodSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FusedChainOf1000Nodes(benchmark::State& state) {
  Plan plan;
  for (std::int32_t id = 0; id < 1000; ++id) {
    plan.Add("passThrough", 2);
    if (id > 0) {
      plan.Connect(id - 1, 0, id, 0);
      plan.Connect(id - 1, 1, id, 1);
    }
  }
  plan.graph.graphInputs.insert(0);
  plan.graph.graphOutputs.insert(999);
  plan.Build();
  plan.Start(1, false);
  for (auto _ : state) plan.RunCycle();
  plan.Stop();
  state.counters["jobs"] = static_cast<double>(plan.renderer.Jobs().size());
  ReportPeriodFraction(state);
}
BENCHMARK(BM_FusedChainOf1000Nodes)->UseRealTime();

void BM_FanOf256JobsIntoAMixer(benchmark::State& state) {
  Plan plan;
  const auto mixer = static_cast<std::int32_t>(256);
  for (std::int32_t id = 0; id < 256; ++id) plan.Add("render.gain", 1);
  plan.Add("render.mixer", 1);
  for (std::int32_t id = 0; id < 256; ++id) plan.Connect(id, 0, mixer, 0);
  plan.graph.graphOutputs.insert(mixer);
  plan.Build();
  plan.Start(static_cast<std::uint64_t>(state.range(0)), false);
  for (auto _ : state) plan.RunCycle();
  plan.Stop();
  state.counters["jobs"] = static_cast<double>(plan.renderer.Jobs().size());
  ReportPeriodFraction(state);
}
BENCHMARK(BM_FanOf256JobsIntoAMixer)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// One round trip between two threads through two semaphores: the cost of two hand-offs.
void BM_SemaphorePingPong(benchmark::State& state) {
  std::binary_semaphore ping{0};
  std::binary_semaphore pong{0};
  std::atomic<bool> running{true};
  std::thread partner([&] {
    for (;;) {
      ping.acquire();
      if (!running) return;
      pong.release();
    }
  });
  for (auto _ : state) {
    ping.release();
    pong.acquire();
  }
  running = false;
  ping.release();
  partner.join();
}
BENCHMARK(BM_SemaphorePingPong)->UseRealTime();

// Input → latency node and a plain branch into a mixer (a compensating delay line), with a
// fading connection; heap use of the render threads and the driving thread after the first cycle.
void BM_CyclesWithFadesAndDelayLines(benchmark::State& state) {
  for (auto _ : state) {
    Plan plan;
    plan.Add("render.gain", 2);
    auto& late = plan.Add("render.latency", 2);
    late.SetParameterImmediately(1, 300);
    late.Prepare(kFrames, kRate);
    plan.Add("render.mixer", 2);
    plan.Add("render.gain", 2);
    for (std::uint32_t c = 0; c < 2; ++c) {
      plan.Connect(0, c, 1, c);
      plan.Connect(1, c, 2, c);
      plan.Connect(0, c, 2, 2 + c);
      plan.Connect(2, c, 3, c);
    }
    plan.graph.graphInputs.insert(0);
    plan.graph.graphOutputs.insert(3);
    velmor::audio::Renderer::FadeSets fades;
    fades.fadeInConnections = {{2, 0, 3, 0, ConnectionType::Audio}};
    fades.fadesCompleteFunction = [](velmor::audio::FadesCompletedOn) {};
    plan.Build(std::move(fades));
    plan.Start(4, false);
    plan.RunCycle();
    plan.Stop();

    gRenderThreadHeapUse = 0;
    gRenderThreadLocks = 0;
    plan.Start(4, true);
    std::uint64_t driverHeapUse = 0;
    {
      const velmor::device::testing::ScopedHeapUseCount count;
      for (int cycle = 0; cycle < 10000; ++cycle) plan.RunCycle();
      driverHeapUse = count.Count();
    }
    plan.Stop();
    state.counters["render_thread_allocations"] = static_cast<double>(gRenderThreadHeapUse.load());
    state.counters["render_thread_mutex_locks"] = static_cast<double>(gRenderThreadLocks.load());
    state.counters["driver_allocations"] = static_cast<double>(driverHeapUse);
  }
}
BENCHMARK(BM_CyclesWithFadesAndDelayLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
