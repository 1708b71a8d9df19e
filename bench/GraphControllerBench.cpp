// The graph controller's plan building against the engine's 16 ms main tick ("tick_fraction"
// is the share of it one plan takes; 600 nodes are about sixteen deck channels), and pushes of
// reported parameter changes from 1 to 8 threads beside a bare lock-free queue of the same
// capacity.

#include <benchmark/benchmark.h>

#include <boost/lockfree/queue.hpp>
#include <memory>
#include <vector>

#include "engine/GraphController.h"
#include "engine/GraphControllerAudio.h"
#include "engine/ParameterChangeQueue.h"
#include "engine/SharedCommandQueue.h"
#include "model/Application.h"
#include "model/AudioNode.h"
#include "model/Project.h"
#include "render/RenderNodes.h"
#include "velmor/data/DataRegistry.h"

namespace {

using velmor::tidewheel::engine::GraphController;
using velmor::tidewheel::engine::ParameterChangeQueue;

constexpr double kTickSeconds = 0.016;
constexpr std::int32_t kChains = 16;

// Sixteen parallel chains of stereo gain nodes from one input node into one output node, each
// node with a model node of its own, registered and connected through the controller.
class ControlledGraph {
 public:
  explicit ControlledGraph(std::int32_t nodeCount)
      : registry_("bench"), controller_(queues_, application_, project_, registry_) {
    Add(0);
    Add(1);
    const std::int32_t perChain = std::max(1, (nodeCount - 2) / kChains);
    std::int32_t next = 2;
    for (std::int32_t chain = 0; chain < kChains; ++chain) {
      std::int32_t previous = 0;
      for (std::int32_t i = 0; i < perChain; ++i, ++next) {
        Add(next);
        ConnectStereo(previous, next);
        previous = next;
      }
      ConnectStereo(previous, 1);
    }
    controller_.Start(256, 48000.0, [] {}, {});
  }
  ~ControlledGraph() {
    controller_.Stop();
    Drain();
  }

  void Recreate() { controller_.GetAudio().RecreateExecutionPlan(); }
  // The audio side takes the plan and sends the old one back to be freed.
  void Drain() {
    queues_.audio.Process();
    queues_.main.Process();
  }

 private:
  void Add(std::int32_t id) {
    models_.push_back(std::make_unique<velmor::audio::model::PassThroughNode>());
    controller_.RegisterNode(std::make_unique<velmor::render::GainNode>(id, 2), *models_.back());
  }
  void ConnectStereo(std::int32_t from, std::int32_t to) {
    for (std::uint32_t port : {0u, 1u}) {
      controller_.AddConnection({from, port, to, port, velmor::audio::ConnectionType::Audio});
    }
  }

  velmor::tidewheel::EngineQueues queues_;
  velmor::data::DataRegistry registry_;
  velmor::tidewheel::model::Application application_;
  velmor::tidewheel::model::Project project_;
  std::vector<std::unique_ptr<velmor::audio::model::PassThroughNode>> models_;
  GraphController controller_;
};

void BM_RecreateExecutionPlan(benchmark::State& state) {
  ControlledGraph graph(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    graph.Recreate();
    state.PauseTiming();
    graph.Drain();
    state.ResumeTiming();
  }
  state.counters["tick_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecreateExecutionPlan)->Arg(100)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pushes per thread of one run; eight threads stay below the capacity, so neither queue fills.
constexpr std::int64_t kPushesPerThread = 8000;
constexpr std::uint16_t kCapacity = ParameterChangeQueue::kMaximumCapacity;

std::unique_ptr<ParameterChangeQueue> gParameterChanges;
std::unique_ptr<boost::lockfree::queue<ParameterChangeQueue::Change, boost::lockfree::fixed_sized<true>>> gBareQueue;

void BM_ParameterChangePush(benchmark::State& state) {
  if (state.thread_index() == 0) gParameterChanges = std::make_unique<ParameterChangeQueue>(kCapacity, [] {});
  const ParameterChangeQueue::Change change{1, 2, 0.5};
  for (auto _ : state) gParameterChanges->Push(change);
}
BENCHMARK(BM_ParameterChangePush)->ThreadRange(1, 8)->Iterations(kPushesPerThread)->UseRealTime();

void BM_BareLockFreeQueuePush(benchmark::State& state) {
  if (state.thread_index() == 0) gBareQueue = std::make_unique<typename decltype(gBareQueue)::element_type>(kCapacity);
  const ParameterChangeQueue::Change change{1, 2, 0.5};
  for (auto _ : state) benchmark::DoNotOptimize(gBareQueue->bounded_push(change));
}
BENCHMARK(BM_BareLockFreeQueuePush)->ThreadRange(1, 8)->Iterations(kPushesPerThread)->UseRealTime();

}  // namespace
