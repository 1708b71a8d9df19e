#pragma once

#include <memory>

#include "velmor/network/Transport.h"

namespace velmor::network {

// The caller's interest in one stream. It refers to the stream weakly; destroying or replacing
// the handle cancels the exchange, on any thread.
class TransportStreamHandle {
 public:
  TransportStreamHandle() = default;
  TransportStreamHandle(Transport& transport, const Request& request, const ProxyResolver* proxyResolver);
  ~TransportStreamHandle();
  TransportStreamHandle(TransportStreamHandle&& other) noexcept;
  TransportStreamHandle& operator=(TransportStreamHandle&& other) noexcept;
  TransportStreamHandle(const TransportStreamHandle&) = delete;
  TransportStreamHandle& operator=(const TransportStreamHandle&) = delete;

  // Dropped silently when the stream is gone.
  void AddDataCallback(TransportStream::DataCallback callback);
  void AddCompletionCallback(TransportStream::CompletionCallback callback);
  // The stream's runs; a warning when the stream is gone.
  void Start();
  void RunBlocking();

  // The stream while it lives.
  std::shared_ptr<TransportStream> Lock() const { return stream_.lock(); }

 private:
  void Run(void (TransportStream::*run)());
  void Cancel();

  Transport* transport_ = nullptr;
  std::weak_ptr<TransportStream> stream_;
};

}  // namespace velmor::network
