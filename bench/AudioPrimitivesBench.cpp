// What every node and render job does per block must cost about what copying the block costs:
// channel-set operations and gain ramps against memcpy of the destination's bytes (CopyFrom
// within 1.2×, the others within 2×); the slicing at 64 parameter events against the same node
// without events (the difference under 0.1 % of a 256-frame block at 48 kHz, 5.33 µs); and a
// decaying recursion after an impulse inside and outside ScopedFlushDenormals (inside, a silent
// block at most 1.5× an active one). The "allocations" counter of every real-time path must be 0.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstring>
#include <optional>
#include <vector>

#include "HeapUseCount.h"
#include "TestNode.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/EventBufferTable.h"
#include "velmor/audio/GainRamp.h"
#include "velmor/audio/ScopedFlushDenormals.h"
#include "velmor/logging/RealtimeLog.h"
#include "velmor/logging/RealtimeLogRing.h"

namespace {

using velmor::audio::ChannelBuffer;
using velmor::audio::ChannelSet;
using velmor::audio::Event;
using velmor::device::testing::ScopedHeapUseCount;

constexpr std::uint64_t kFrames = 256;

// Two sets of audible samples.
struct Sets {
  explicit Sets(std::uint64_t channelCount) : channels(channelCount), a(channels, kFrames), b(channels, kFrames) {
    for (ChannelBuffer* buffer : {&a, &b}) {
      ChannelSet set = buffer->GetChannelSet();
      for (std::uint64_t c = 0; c < channels; ++c) std::fill_n(set.channels[c], kFrames, 0.25f);
    }
    destination = a.GetChannelSet();
    source = b.GetChannelSet();
  }
  std::uint64_t channels;
  ChannelBuffer a;
  ChannelBuffer b;
  ChannelSet destination;
  ChannelSet source;
};

// Runs operation once per iteration on sets of channelCount channels (range(0) unless given), as
// an audio thread does (denormals flushed), and counts the heap use of the loop.
template <typename Operation>
void RunOnSets(benchmark::State& state, Operation operation, std::int64_t channelCount = -1) {
  Sets sets(static_cast<std::uint64_t>(channelCount < 0 ? state.range(0) : channelCount));
  const velmor::audio::ScopedFlushDenormals flush;
  std::uint64_t allocations = 0;
  {
    const ScopedHeapUseCount heap;
    for (auto _ : state) {
      operation(sets);
      benchmark::DoNotOptimize(sets.destination.channels[0][0]);
      benchmark::ClobberMemory();
    }
    allocations = heap.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sets.channels * kFrames * sizeof(float)));
}

void AnchorMemcpyOfTheDestination(benchmark::State& state) {
  RunOnSets(state, [](Sets& sets) {
    for (std::uint64_t c = 0; c < sets.channels; ++c) {
      std::memcpy(sets.destination.channels[c], sets.source.channels[c], kFrames * sizeof(float));
    }
  });
}
BENCHMARK(AnchorMemcpyOfTheDestination)->Arg(2)->Arg(64);

void ChannelSetCopyFrom(benchmark::State& state) {
  RunOnSets(state, [](Sets& sets) { sets.destination.CopyFrom(sets.source); });
}
BENCHMARK(ChannelSetCopyFrom)->Arg(2)->Arg(64);

void ChannelSetAdd(benchmark::State& state) {
  RunOnSets(state, [](Sets& sets) { sets.destination.Add(sets.source); });
}
BENCHMARK(ChannelSetAdd)->Arg(2)->Arg(64);

void ChannelSetScale(benchmark::State& state) {
  RunOnSets(state, [](Sets& sets) { sets.destination.Scale(-1.0f); });
}
BENCHMARK(ChannelSetScale)->Arg(2)->Arg(64);

// Every block ramps: a new ramp starts whenever the last one ended.
void GainRampApply(benchmark::State& state) {
  velmor::audio::GainRamp ramp;
  ramp.SetSampleRate(48000);
  double target = 0.5;
  RunOnSets(state, [&](Sets& sets) {
    if (!ramp.IsRamping()) {
      target = 1.5 - target;
      ramp.Start(0.1, 1.5 - target, target);
    }
    ramp.Apply(sets.destination, sets.channels, kFrames, 0);
  });
}
BENCHMARK(GainRampApply)->Arg(2)->Arg(64);

// One stereo block of the minimal gain node, with range(0) parameter events spread over it.
void NodeBlockWithParameterEvents(benchmark::State& state) {
  velmor::audio::testing::GainTestNode node;
  std::vector<Event> events;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    Event event(velmor::audio::SetParameterEvent{.parameterId = 1, .value = i % 2 == 0 ? 0.5 : 2.0});
    event.frameOffset = static_cast<std::uint64_t>(i) * kFrames / static_cast<std::uint64_t>(state.range(0));
    events.push_back(event);
  }
  RunOnSets(state, [&](Sets& sets) { node.Render(sets.destination, events); }, 2);
}
BENCHMARK(NodeBlockWithParameterEvents)->Arg(0)->Arg(64);

// A one-pole recursion per channel, y = x + 0.999 y: after an impulse it decays through the
// denormal range in about two seconds and, without flushing, stays on the smallest denormal.
struct DecayingRecursion {
  void Block(const float* input) {
    for (float& y : state) {
      for (std::uint64_t i = 0; i < kFrames; ++i) y = input[i] + 0.999f * y;
    }
  }
  std::vector<float> state = std::vector<float>(2, 0.0f);
};

// range(0): 1 inside ScopedFlushDenormals, 0 outside; range(1): 1 for silent blocks after an
// impulse and 10 s of silence, 0 for active blocks fed a steady signal.
void DecayingRecursionBlock(benchmark::State& state) {
  const bool flush = state.range(0) == 1;
  const bool silent = state.range(1) == 1;
  std::vector<float> input(kFrames, silent ? 0.0f : 0.5f);
  std::vector<float> impulse(kFrames, 0.0f);
  impulse[0] = 1.0f;
  std::optional<velmor::audio::ScopedFlushDenormals> scope;
  if (flush) scope.emplace();
  DecayingRecursion recursion;
  if (silent) {
    recursion.Block(impulse.data());
    for (int block = 0; block < 48000 * 10 / static_cast<int>(kFrames); ++block) recursion.Block(input.data());
  }
  std::uint64_t allocations = 0;
  {
    const ScopedHeapUseCount heap;
    for (auto _ : state) {
      recursion.Block(input.data());
      benchmark::DoNotOptimize(recursion.state[0]);
    }
    allocations = heap.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(DecayingRecursionBlock)->ArgsProduct({{0, 1}, {0, 1}});

// 64 events pushed within the reserved capacity, then the buffer emptied as between blocks.
void EventPushWithinCapacity(benchmark::State& state) {
  struct NoConnections : velmor::audio::EventConnectionSource {
    std::uint64_t CountEventConnectionsInto(std::int32_t) const override { return 0; }
  };
  velmor::audio::EventBufferTable table;
  table.AddNode(velmor::audio::testing::GainTestNode(1), NoConnections());
  const Event event(velmor::audio::SetParameterEvent{.parameterId = 1, .value = 0.5});
  std::uint64_t allocations = 0;
  {
    const ScopedHeapUseCount heap;
    for (auto _ : state) {
      for (int i = 0; i < 64; ++i) table.Push(event, 1);
      table.Find(1)->inputEvents.clear();
    }
    allocations = heap.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(EventPushWithinCapacity);

// A formatted line from a real-time thread into the ring, and the ring's own push and pop.
void RealtimeLogPush(benchmark::State& state) {
  velmor::logging::RealtimeLogRing ring(1024);
  velmor::logging::RealtimeLogRecord record;
  std::uint64_t allocations = 0;
  std::uint64_t line = 0;
  {
    const velmor::logging::ScopedRealtimeThread realtime;
    const ScopedHeapUseCount heap;
    for (auto _ : state) {
      VELMOR_LOG_REALTIME_WARNING(Audio) << "Parameter id `" << ++line << "` was not recognized by the node \"bench\"";
      ring.TryPush(velmor::logging::channel::Audio, velmor::logging::Severity::Warning, "ring");
      ring.TryPop(record);
    }
    allocations = heap.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  FLAGS_minloglevel = google::GLOG_FATAL;  // the drained lines are not the point here
  velmor::logging::DrainRealtimeLog();
  FLAGS_minloglevel = google::GLOG_INFO;
}
BENCHMARK(RealtimeLogPush);

}  // namespace
