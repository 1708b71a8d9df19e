#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "velmor/URI.h"
#include "velmor/network/Request.h"

namespace velmor::network {

class ProxyResolver;

// Origin ("scheme://host:port") to the origin that replaces it.
using HostOverrides = std::unordered_map<std::string, std::string>;

// One request/response exchange. All callbacks are added before the first run, on the thread
// that opened the stream; each kind runs in the order added.
class TransportStream {
 public:
  using HeadersCallback = std::function<void(Response&)>;
  using DataCallback = std::function<void(const Bytes&)>;
  using CompletionCallback = std::function<void(Response&)>;

  virtual ~TransportStream() = default;
  // True while a queued run is pending or running.
  virtual bool IsActive() const = 0;
  virtual void AddHeadersCallback(HeadersCallback callback) = 0;
  virtual void AddDataCallback(DataCallback callback) = 0;
  virtual void AddCompletionCallback(CompletionCallback callback) = 0;
  // Runs the exchange on the transport's operation queue; headers and data arrive on a worker,
  // the completion on the thread that drains the queue's completions.
  virtual void Start() = 0;
  // Runs the exchange on the calling thread and returns once the completion callbacks ran.
  virtual void RunBlocking() = 0;
};

// Opens streams and keeps the only lasting strong reference to each of them.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual bool HasActiveStreams() = 0;
  virtual std::shared_ptr<TransportStream> OpenStream(const Request& request, const ProxyResolver* proxyResolver) = 0;
  // Drops the transport's reference; the stream ends when no callback holds it any more.
  virtual void CancelStream(const TransportStream* stream) = 0;
  // Adds overrides; an origin already present keeps its first replacement.
  virtual void SetHostOverrides(HostOverrides overrides) = 0;
  virtual URI ResolveUri(const URI& uri) = 0;
};

}  // namespace velmor::network
