#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "velmor/network/ProxyResolver.h"
#include "velmor/network/Transport.h"
#include "velmor/network/TransportStreamHandle.h"

namespace velmor::network {

// A transport with the system's proxy settings, and the one call that sends a request and
// delivers the whole response.
class HttpClient {
 public:
  explicit HttpClient(std::unique_ptr<Transport> transport);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Collects the body and calls `completion` (may be empty) with the whole response. Keep the
  // handle for as long as the answer is wanted; dropping it cancels the exchange.
  TransportStreamHandle OpenStream(const Request& request, TransportStream::CompletionCallback completion);

  // Reads "origin replacement" lines from a file; an empty path or a missing file loads nothing.
  void LoadHostOverrides(const std::string& path);

  Transport& GetTransport() { return *transport_; }

 private:
  // Declared in this order so that the resolver goes first, as its users are the streams.
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<ProxyResolver> proxyResolver_;
};

// The overrides of an override file's text: lines of two words between blanks; other lines are
// skipped and a repeated origin keeps its first replacement.
HostOverrides ParseHostOverrides(std::string_view text);

}  // namespace velmor::network
