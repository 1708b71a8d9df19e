#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "velmor/network/CurlStream.h"
#include "velmor/network/Transport.h"

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::network {

// The libcurl transport: keeps every stream it opened until it is cancelled, and the table of
// origin overrides. Made by MakeCurlTransport.
class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(thread::OperationQueue& queue);
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  bool HasActiveStreams() override;
  std::shared_ptr<TransportStream> OpenStream(const Request& request, const ProxyResolver* proxyResolver) override;
  void CancelStream(const TransportStream* stream) override;
  void SetHostOverrides(HostOverrides overrides) override;
  URI ResolveUri(const URI& uri) override;

 private:
  thread::OperationQueue& queue_;
  std::mutex streamsMutex_;
  std::vector<std::shared_ptr<CurlStream>> streams_;
  std::mutex overridesMutex_;
  HostOverrides overrides_;
};

// A transport whose streams run on `queue`, which must outlive it; the thread that drains the
// queue's completions receives them.
std::unique_ptr<Transport> MakeCurlTransport(thread::OperationQueue& queue);

}  // namespace velmor::network
