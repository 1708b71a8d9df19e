#include "velmor/network/TransportStreamHandle.h"

#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::network {

TransportStreamHandle::TransportStreamHandle(Transport& transport, const Request& request,
                                             const ProxyResolver* proxyResolver)
    : transport_(&transport), stream_(transport.OpenStream(request, proxyResolver)) {}

TransportStreamHandle::~TransportStreamHandle() { Cancel(); }

TransportStreamHandle::TransportStreamHandle(TransportStreamHandle&& other) noexcept
    : transport_(std::exchange(other.transport_, nullptr)), stream_(std::move(other.stream_)) {
  other.stream_.reset();
}

TransportStreamHandle& TransportStreamHandle::operator=(TransportStreamHandle&& other) noexcept {
  if (this != &other) {
    Cancel();
    transport_ = std::exchange(other.transport_, nullptr);
    stream_ = std::move(other.stream_);
    other.stream_.reset();
  }
  return *this;
}

void TransportStreamHandle::AddDataCallback(TransportStream::DataCallback callback) {
  if (const auto stream = stream_.lock()) stream->AddDataCallback(std::move(callback));
}

void TransportStreamHandle::AddCompletionCallback(TransportStream::CompletionCallback callback) {
  if (const auto stream = stream_.lock()) stream->AddCompletionCallback(std::move(callback));
}

void TransportStreamHandle::Start() { Run(&TransportStream::Start); }

void TransportStreamHandle::RunBlocking() { Run(&TransportStream::RunBlocking); }

void TransportStreamHandle::Run(void (TransportStream::*run)()) {
  if (const auto stream = stream_.lock()) {
    (stream.get()->*run)();
  } else {
    VELMOR_LOG_WARNING(Network) << "A stream with no transport was opened";
  }
}

void TransportStreamHandle::Cancel() {
  // Hold the stream while the transport drops it, so it ends here or in a running callback.
  if (const auto stream = stream_.lock()) transport_->CancelStream(stream.get());
  stream_.reset();
}

}  // namespace velmor::network
