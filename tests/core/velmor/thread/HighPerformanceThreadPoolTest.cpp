#include "velmor/thread/HighPerformanceThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/WaitUntil.h"
#include "velmor/os/Threads.h"

namespace velmor::thread {
namespace {

using Pool = HighPerformanceThreadPool;

// Records which thread ran each job, in the order they ran.
class Journal {
 public:
  void Add(int id) {
    std::lock_guard lock(mutex_);
    entries_.push_back({id, std::this_thread::get_id()});
  }
  std::vector<int> Ids() const {
    std::lock_guard lock(mutex_);
    std::vector<int> ids;
    for (const auto& entry : entries_) ids.push_back(entry.id);
    return ids;
  }
  std::set<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    std::set<std::thread::id> threads;
    for (const auto& entry : entries_) threads.insert(entry.thread);
    return threads;
  }
  std::thread::id ThreadOf(int id) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.id == id) return entry.thread;
    }
    return {};
  }

 private:
  struct Entry {
    int id;
    std::thread::id thread;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

class RecordingJob : public Pool::Job {
 public:
  RecordingJob(Journal& journal, int id) : journal_(journal), id_(id) {}
  int run() override {
    journal_.Add(id_);
    return 0;
  }
  void OnFinished() override { ++finishCalls; }
  std::atomic<int> finishCalls{0};

 private:
  Journal& journal_;
  int id_;
};

void DependOn(Pool::Job& dependent, std::initializer_list<Pool::Job*> prerequisites) {
  for (Pool::Job* prerequisite : prerequisites) {
    dependent.prerequisites.push_back(prerequisite);
    prerequisite->dependents.push_back(&dependent);
  }
  dependent.pendingPrerequisites = static_cast<std::int32_t>(prerequisites.size());
}

// False when one of the jobs was not finished in time.
template <typename Job>
bool WaitUntilFinished(const std::vector<Job*>& jobs) {
  return velmor::testing::WaitUntil(
      [&] { return std::all_of(jobs.begin(), jobs.end(), [](Job* job) { return job->finishCalls != 0; }); });
}

Pool::Configuration Workers(std::uint64_t minimum, std::uint64_t maximum) {
  Pool::Configuration configuration;
  configuration.minimumThreads = minimum;
  configuration.maximumThreads = maximum;
  return configuration;
}

TEST(HighPerformanceThreadPoolTest, OnlyActiveWorkersTakeJobsFromTheSharedFifo) {
  Journal journal;
  Pool pool("Active", Workers(1, 4));
  pool.Start();
  EXPECT_EQ(pool.GetWorkerCount(), 4u);
  EXPECT_EQ(pool.GetThreadCount(), 1u);

  std::vector<std::unique_ptr<RecordingJob>> jobs;
  for (int i = 0; i < 200; ++i) jobs.push_back(std::make_unique<RecordingJob>(journal, i));
  for (auto& job : jobs) pool.PushJob(*job);
  pool.WakeWorkers();
  std::vector<RecordingJob*> pointers;
  for (auto& job : jobs) pointers.push_back(job.get());
  ASSERT_TRUE(WaitUntilFinished(pointers));
  EXPECT_EQ(journal.Threads().size(), 1u);

  pool.SetTargetThreadCount(4);
  pool.ApplyTargetThreadCount();
  EXPECT_EQ(pool.GetThreadCount(), 4u);
  pool.Stop();
  EXPECT_EQ(pool.GetThreadCount(), 0u);
  EXPECT_EQ(pool.GetWorkerCount(), 0u);
}

TEST(HighPerformanceThreadPoolTest, DependentRunsAfterBothPrerequisitesOnTheReleasingWorker) {
  // The first prerequisite finishes last: it waits for the second one's finish call.
  struct Waiting : RecordingJob {
    Waiting(Journal& journal, RecordingJob& other) : RecordingJob(journal, 1), other_(other) {}
    int run() override {
      velmor::testing::WaitUntil([this] { return other_.finishCalls != 0; });
      return RecordingJob::run();
    }
    RecordingJob& other_;
  };
  Journal journal;
  RecordingJob second(journal, 2);
  Waiting first(journal, second);
  RecordingJob dependent(journal, 3);
  DependOn(dependent, {&first, &second});
  Pool pool("Graph", Workers(2, 2));
  pool.Start();
  pool.PushJob(first);
  pool.PushJob(second);
  pool.WakeWorkers();
  ASSERT_TRUE(WaitUntilFinished(std::vector<RecordingJob*>{&first, &second, &dependent}));
  pool.Stop();

  EXPECT_EQ(journal.Ids(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(journal.ThreadOf(3), journal.ThreadOf(1));
  EXPECT_NE(journal.ThreadOf(1), journal.ThreadOf(2));
  EXPECT_EQ(dependent.pendingPrerequisites, 0);
}

TEST(HighPerformanceThreadPoolTest, JobsQueuedBeforeStartRunWhileTheWorkersAreStillBeingMade) {
  // The first worker runs at once and releases dependents, which wakes the other workers.
  Journal journal;
  RecordingJob prerequisite(journal, 0);
  std::vector<std::unique_ptr<RecordingJob>> dependents;
  for (int i = 1; i <= 8; ++i) {
    dependents.push_back(std::make_unique<RecordingJob>(journal, i));
    DependOn(*dependents.back(), {&prerequisite});
  }
  Pool pool("Early", Workers(8, 8));
  pool.PushJob(prerequisite);
  pool.Start();
  std::vector<RecordingJob*> pointers{&prerequisite};
  for (auto& dependent : dependents) pointers.push_back(dependent.get());
  ASSERT_TRUE(WaitUntilFinished(pointers));
  pool.Stop();
  EXPECT_EQ(journal.Ids().size(), 9u);
}

TEST(HighPerformanceThreadPoolTest, CancelledJobIsFinishedButNotRunAndReleasesNothing) {
  Journal journal;
  RecordingJob cancelled(journal, 1);
  RecordingJob dependent(journal, 2);
  DependOn(dependent, {&cancelled});
  cancelled.cancelled = true;
  Pool pool("Cancel", Workers(1, 1));
  pool.Start();
  pool.PushJob(cancelled);
  pool.WakeWorkers();
  ASSERT_TRUE(WaitUntilFinished(std::vector<RecordingJob*>{&cancelled}));
  pool.Stop();
  EXPECT_TRUE(journal.Ids().empty());
  EXPECT_EQ(dependent.finishCalls, 0);
  EXPECT_EQ(dependent.pendingPrerequisites, 1);
}

TEST(HighPerformanceThreadPoolTest, JobAskingToRunAgainIsQueuedAgain) {
  struct Repeating : Pool::Job {
    std::atomic<int> runs{0};
    std::atomic<int> finishCalls{0};
    int run() override { return ++runs < 3 ? 1 : 0; }
    void OnFinished() override { ++finishCalls; }
  } job;
  Pool pool("Repeat", Workers(1, 1));
  pool.Start();
  pool.PushJob(job);
  pool.WakeWorkers();
  ASSERT_TRUE(velmor::testing::WaitUntil([&] { return job.finishCalls >= 3; }));
  pool.Stop();
  EXPECT_EQ(job.runs, 3);
}

TEST(HighPerformanceThreadPoolTest, StopDropsQueuedJobsWithoutFinishingThem) {
  Journal journal;
  RecordingJob prerequisite(journal, 0);
  RecordingJob first(journal, 1);
  RecordingJob second(journal, 2);
  DependOn(second, {&prerequisite});
  second.pendingPrerequisites = 0;  // made ready by hand, as an owner re-queuing a graph does
  Pool pool("Stop", Workers(1, 1));
  pool.Start();
  // No active worker: the jobs stay queued.
  pool.SetTargetThreadCount(0);
  pool.ApplyTargetThreadCount();
  pool.PushJob(first);
  pool.PushJob(second);
  pool.WakeWorkers();
  pool.Stop();
  EXPECT_TRUE(journal.Ids().empty());
  EXPECT_EQ(first.finishCalls + second.finishCalls, 0);
  EXPECT_EQ(first.pendingPrerequisites, 0);
  EXPECT_EQ(second.pendingPrerequisites, 1);

  // A restarted pool starts empty.
  pool.Start();
  RecordingJob third(journal, 3);
  pool.PushJob(third);
  pool.WakeWorkers();
  ASSERT_TRUE(WaitUntilFinished(std::vector<RecordingJob*>{&third}));
  pool.Stop();
  EXPECT_EQ(journal.Ids(), std::vector<int>{3});
}

TEST(HighPerformanceThreadPoolTest, LowerLoadThresholdFollowsTheTarget) {
  Pool pool("Threshold", Workers(1, 4));
  pool.Start();
  const std::vector<std::pair<std::uint64_t, double>> cases = {{1, 0.0}, {2, 0.4}, {4, 0.6}, {3, 1.6 / 3}};
  for (const auto& [target, threshold] : cases) {
    pool.SetTargetThreadCount(target);
    pool.ApplyTargetThreadCount();
    EXPECT_DOUBLE_EQ(pool.GetLowerLoadThreshold(), threshold) << target;
    EXPECT_EQ(pool.GetThreadCount(), target);
  }
  pool.Stop();
}

TEST(HighPerformanceThreadPoolTest, TimeCriticalPoolHasNoMoreWorkersThanPhysicalCores) {
  Pool::Configuration configuration = Workers(16, 16);
  configuration.priority = Pool::PriorityTimeCritical;
  Pool pool("Audio Graph", configuration);
  pool.Start();
  const std::uint64_t expected = std::min<std::uint64_t>(16, GetPhysicalCoreCount());
  EXPECT_EQ(pool.GetWorkerCount(), expected);
  EXPECT_EQ(pool.GetThreadCount(), expected);
  pool.Stop();
}

TEST(HighPerformanceThreadPoolTest, ObserversRunOnNamedWorkerThreads) {
  struct Record {
    std::mutex mutex;
    std::vector<std::string> names;
    std::atomic<int> stopped{0};
  } record;
  struct Observer : Pool::ThreadLifetimeObserver {
    explicit Observer(Record& r) : record(r) {}
    void ThreadStarted() override {
      std::lock_guard lock(record.mutex);
      record.names.push_back(os::CurrentThreadName());
    }
    void ThreadStopped() override { ++record.stopped; }
    Record& record;
  };
  Pool::Configuration configuration = Workers(2, 3);
  configuration.observerFactory = [&] { return std::make_unique<Observer>(record); };
  Pool pool("Observed", configuration);
  pool.Start();
  pool.Stop();
  EXPECT_EQ(record.names, std::vector<std::string>(3, "Observed Worker"));
  EXPECT_EQ(record.stopped, 3);
}

class CountingTask : public ThreadPool::Task {
 public:
  CountingTask() : Task("Counting") {}
  int run() override {
    ++runs;
    return 0;
  }
  void OnFinished() override { ++finishCalls; }
  std::atomic<int> runs{0};
  std::atomic<int> finishCalls{0};
};

TEST(HighPerformanceThreadPoolTest, TasksRunThroughTheirAdapterAndCanBeCancelled) {
  Pool pool("Tasks", Workers(1, 1));
  pool.Start();
  pool.SetTargetThreadCount(0);
  pool.ApplyTargetThreadCount();
  CountingTask task;
  pool.AddTask(task);
  ASSERT_NE(task.GetAdapter(), nullptr);
  EXPECT_FALSE(task.GetAdapter()->Cancel());
  EXPECT_TRUE(task.GetAdapter()->Cancel());
  pool.Stop();  // the queued job is dropped

  pool.Start();
  pool.AddTask(task);  // a new adapter, not cancelled
  ASSERT_TRUE(velmor::testing::WaitUntil([&] { return task.finishCalls != 0; }));
  pool.Stop();
  EXPECT_EQ(task.runs, 1);
}

TEST(HighPerformanceThreadPoolTest, JobsPushedFromManyThreadsRunExactlyOnce) {
  struct Counted : Pool::Job {
    std::atomic<int> runs{0};
    std::atomic<int> finishCalls{0};
    int run() override {
      ++runs;
      return 0;
    }
    void OnFinished() override { ++finishCalls; }
  };
  constexpr int kPerThread = 2000;
  std::vector<std::unique_ptr<Counted>> jobs(4 * kPerThread);
  for (auto& job : jobs) job = std::make_unique<Counted>();
  Pool pool("Many", Workers(4, 4));
  pool.Start();
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        pool.PushJob(*jobs[t * kPerThread + i]);
        pool.WakeWorkers();
      }
    });
  }
  for (auto& producer : producers) producer.join();
  std::vector<Counted*> pointers;
  for (auto& job : jobs) pointers.push_back(job.get());
  ASSERT_TRUE(WaitUntilFinished(pointers));
  pool.Stop();
  for (auto& job : jobs) ASSERT_EQ(job->runs, 1);
}

}  // namespace
}  // namespace velmor::thread
