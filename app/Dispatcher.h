#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "app/DataStore.h"
#include "app/Hit.h"
#include "velmor/network/TransportStreamHandle.h"

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::network {
class ProxyResolver;
}

namespace velmor::analytics {

// Stores hits and sends them, one HTTPS exchange at a time, from a worker thread of its own
// that wakes once a second. A hit leaves the store only once the collection host took it.
class Dispatcher : public HitStore {
 public:
  // Makes the HTTP transport on the dispatcher's operation queue.
  using TransportFactory = std::function<std::unique_ptr<network::Transport>(thread::OperationQueue&)>;

  // `store` must outlive the dispatcher. `host` is the collection host (a setting; empty: none). The period
  // is taken in whole seconds. Without a factory the curl transport is used.
  Dispatcher(DataStore& store, double periodSeconds, std::string host, TransportFactory makeTransport = {});
  // Waits for the worker's current sleep or dispatch to end.
  ~Dispatcher() override;
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // In dry run nothing new is stored, yet the send is reported as done.
  bool PutHit(const Hit& hit) override;
  // Sends the hits newer than those of the previous dispatch, oldest first; nothing without a
  // collection host.
  virtual void Dispatch();

  void SetDryRun(bool dryRun) { dryRun_ = dryRun; }
  void SetPeriodicDispatch(bool periodic) { periodic_ = periodic; }
  // Served at the worker's next wake-up.
  void RequestDispatch() { dispatchNow_ = true; }

  const std::string& GetUserAgent() const { return userAgent_; }

 private:
  void Run();
  void Send(const Hit& hit);

  DataStore& store_;
  std::atomic<bool> running_{true};
  std::atomic<bool> periodic_{false};
  std::atomic<bool> dryRun_{false};
  std::atomic<bool> dispatchNow_{false};
  double period_;
  double elapsed_ = 0.0;                  // worker only
  std::uint64_t lastFetchedTimestamp_ = 0;  // worker only
  std::string host_;
  std::string userAgent_;
  std::unique_ptr<thread::OperationQueue> queue_;
  std::unique_ptr<network::Transport> transport_;
  std::unique_ptr<network::ProxyResolver> proxyResolver_;
  network::TransportStreamHandle currentStream_;
  std::minstd_rand random_;
  std::mutex sleepMutex_;
  std::condition_variable wake_;
  std::thread worker_;
};

// The body sent for a hit: its url with the queue time ("qt", at most four hours) and a
// random number ("z") that keeps caches out of the way.
std::string MakeHitBody(const Hit& hit, std::uint64_t nowMilliseconds, int random);

}  // namespace velmor::analytics
