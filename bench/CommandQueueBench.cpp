// The command queue against two anchors carrying the same call (a target and an int): a
// std::deque behind a std::mutex, and boost's single-producer single-consumer ring.
// Hand-over: one producer thread pushes a batch while this thread drains it.
// Push: the cost of one push on an uncontended queue.
#include <benchmark/benchmark.h>

#include <boost/lockfree/spsc_queue.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "velmor/thread/CommandQueue.h"

namespace {

using velmor::thread::CommandQueue;

constexpr std::int64_t kBatch = 100'000;
// Room for a whole batch, so no variant grows or blocks on a full ring.
constexpr std::uint64_t kSlots = 1 << 17;

struct Sink {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  void Add(int value) {
    ++count;
    sum += value;
  }
};

struct Call {
  Sink* sink;
  int value;
  void Run() const { sink->Add(value); }
};

class LockedDeque {
 public:
  explicit LockedDeque(std::uint64_t) {}
  void Push(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  void Process() {
    for (;;) {
      Call call;
      {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = calls_.front();
        calls_.pop_front();
      }
      call.Run();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<Call> calls_;
};

class SpscRing {
 public:
  explicit SpscRing(std::uint64_t slots) : ring_(slots) {}
  void Push(Call call) {
    while (!ring_.push(call)) {
    }
  }
  void Process() {
    ring_.consume_all([](const Call& call) { call.Run(); });
  }

 private:
  boost::lockfree::spsc_queue<Call> ring_;
};

class Commands {
 public:
  explicit Commands(std::uint64_t slots) : queue_("Benchmark", slots) {}
  void Push(Call call) {
    while (!queue_.TryPush(nullptr, &Sink::Add, call.sink, call.value)) {
    }
  }
  void Process() { queue_.Process(); }

 private:
  CommandQueue queue_;
};

template <typename Queue>
void HandOver(benchmark::State& state) {
  auto queue = std::make_unique<Queue>(kSlots);
  Sink sink;
  for (auto _ : state) {
    sink = Sink();
    std::thread producer([&] {
      for (int i = 0; i < kBatch; ++i) queue->Push({&sink, i});
    });
    while (sink.count < kBatch) queue->Process();
    producer.join();
    benchmark::DoNotOptimize(sink.sum);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK_TEMPLATE(HandOver, Commands)->UseRealTime();
BENCHMARK_TEMPLATE(HandOver, LockedDeque)->UseRealTime();
BENCHMARK_TEMPLATE(HandOver, SpscRing)->UseRealTime();

// Bursts of pushes into a ring small enough to stay in cache, as the engine's queues are
// drained every audio block; only the pushes are timed.
template <typename Queue>
void Push(benchmark::State& state) {
  constexpr int kBurst = 256;
  auto queue = std::make_unique<Queue>(2 * kBurst);
  Sink sink;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBurst; ++i) queue->Push({&sink, i});
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    queue->Process();
  }
  benchmark::DoNotOptimize(sink.sum);
  state.counters["per_push"] =
      benchmark::Counter(kBurst, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(Push, Commands)->UseManualTime();
BENCHMARK_TEMPLATE(Push, LockedDeque)->UseManualTime();
BENCHMARK_TEMPLATE(Push, SpscRing)->UseManualTime();

}  // namespace
