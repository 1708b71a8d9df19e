#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "velmor/network/Transport.h"

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::network {

struct CurlOperation;

// One exchange over libcurl's easy interface. Every run takes a fresh easy handle and a
// CurlOperation that refers to the stream weakly, so dropping the stream makes the run's next
// libcurl callback abort the transfer and nothing of that run is delivered.
class CurlStream final : public TransportStream, public std::enable_shared_from_this<CurlStream> {
 public:
  // `request` has its origin already resolved. The queue and the resolver must outlive the stream.
  CurlStream(thread::OperationQueue& queue, Request request, const ProxyResolver* proxyResolver);
  // Aborts a queued run; on a thread other than the queue's owner the queue hands the abort over.
  ~CurlStream() override;
  CurlStream(const CurlStream&) = delete;
  CurlStream& operator=(const CurlStream&) = delete;

  bool IsActive() const override;
  void AddHeadersCallback(HeadersCallback callback) override;
  void AddDataCallback(DataCallback callback) override;
  void AddCompletionCallback(CompletionCallback callback) override;
  void Start() override;
  void RunBlocking() override;

 private:
  friend struct CurlOperation;

  void ProcessRequest(bool runNow);
  // The method's options and the request's header list on the run's easy handle.
  void ApplyMethod(CurlOperation& operation);
  void ApplyResult(int result);
  void RunHeadersCallbacks(CurlOperation& operation);
  void ReadStatus(CurlOperation& operation);
  std::size_t ReadBody(char* buffer, std::size_t space);

  thread::OperationQueue& queue_;
  Request request_;
  const ProxyResolver* proxyResolver_;
  std::shared_ptr<void> easyHandle_;
  Response response_;
  // Written on the owner thread when a run is queued and by that run's completion; read by
  // the destructor, which may run on any thread.
  std::atomic<std::uint64_t> operationHandle_{0};
  std::size_t uploadOffset_ = 0;
  std::vector<CompletionCallback> completionCallbacks_;
  std::vector<HeadersCallback> headersCallbacks_;
  std::vector<DataCallback> dataCallbacks_;
};

// Stores one received header line: "name: value" with blanks trimmed from both; the first value
// of a name wins. Lines without a colon after a non-blank name are ignored. True when stored.
bool StoreHeaderLine(HeaderMap& headers, std::string_view line);

}  // namespace velmor::network
