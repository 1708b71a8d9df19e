#include "app/Dispatcher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/SystemInfo.h"
#include "velmor/network/CurlTransport.h"
#include "velmor/network/ProxyResolver.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::analytics {
namespace {

constexpr std::int32_t kFetchLimit = 1000;
constexpr std::uint64_t kMaximumQueueTime = 4 * 60 * 60 * 1000;
constexpr char kPath[] = "/collect";

// The system part names the system the program really runs on.
std::string MakeUserAgent() { return "GAI++/1.0 (U; " + SystemDescription() + ")"; }

bool Delivered(const network::Response& response) { return response.status >= 100 && response.status <= 399; }

}  // namespace

std::string MakeHitBody(const Hit& hit, std::uint64_t nowMilliseconds, int random) {
  // Unsigned on purpose: a time stamp from the future wraps round and is capped as well.
  const std::uint64_t queueTime = std::min(nowMilliseconds - hit.timestamp, kMaximumQueueTime);
  return hit.url + "&qt=" + std::to_string(queueTime) + "&z=" + std::to_string(random);
}

Dispatcher::Dispatcher(DataStore& store, double periodSeconds, std::string host, TransportFactory makeTransport)
    : store_(store),
      period_(std::floor(periodSeconds)),
      host_(std::move(host)),
      userAgent_(MakeUserAgent()),
      queue_(std::make_unique<thread::OperationQueue>(
          thread::OperationQueue::Configuration{thread::OperationQueue::FixedThreadCount, 1, 1}, "OperationQueue")),
      transport_(makeTransport ? makeTransport(*queue_) : network::MakeCurlTransport(*queue_)),
      proxyResolver_(std::make_unique<network::ProxyResolver>(false)),
      random_(std::random_device{}()),
      worker_([this] { Run(); }) {}

Dispatcher::~Dispatcher() {
  {
    std::lock_guard lock(sleepMutex_);
    running_ = false;
  }
  wake_.notify_all();
  worker_.join();
  currentStream_ = {};
  transport_.reset();
  queue_->Stop();
}

bool Dispatcher::PutHit(const Hit& hit) {
  if (dryRun_) return true;
  if (!store_.IsOpen()) store_.Open();
  return store_.AddHit(hit);
}

void Dispatcher::Run() {
  while (running_) {
    if (dispatchNow_.exchange(false)) Dispatch();
    if (periodic_) {
      if (elapsed_ >= period_) {
        elapsed_ = 0.0;
        Dispatch();
      }
      elapsed_ += 1.0;
    }
    std::unique_lock lock(sleepMutex_);
    // Shut-down does not wait out the second.
    wake_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(1), [this] { return !running_; });
  }
}

void Dispatcher::Dispatch() {
  // Without a collection host the hits wait in the store: nothing leaves the machine.
  if (host_.empty()) return;
  const std::vector<Hit> hits = store_.FetchHits(lastFetchedTimestamp_, kFetchLimit);
  if (!hits.empty()) lastFetchedTimestamp_ = hits.back().timestamp;
  for (const Hit& hit : hits) {
    if (!running_) break;
    Send(hit);
  }
}

void Dispatcher::Send(const Hit& hit) {
  network::HeaderMap headers = {{"Host", host_},
                                {"User-Agent", userAgent_},
                                {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}};
  const std::string body = MakeHitBody(hit, NowMilliseconds(), std::uniform_int_distribution<int>(0, 32767)(random_));
  const network::Request request(network::Request::Method::Post, URI("https", host_, kPath), std::move(headers),
                                 network::Bytes(body.begin(), body.end()));
  currentStream_ = network::TransportStreamHandle(*transport_, request, proxyResolver_.get());
  currentStream_.AddCompletionCallback([this, id = hit.id](network::Response& response) {
    if (Delivered(response)) store_.DeleteHit(id);
  });
  // The exchange, completion included, ends here on the worker before the next hit is taken.
  currentStream_.RunBlocking();
}

}  // namespace velmor::analytics
