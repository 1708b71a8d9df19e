#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor::network {

// The user's proxy settings, read once from the environment: "http_proxy" and "https_proxy"
// for their schemes, then "all_proxy"/"ALL_PROXY", then "socks_proxy" for any URL, and the
// bypass list "NO_PROXY" (or "no_proxy"). A proxy keeps its own scheme; one without a scheme
// is an HTTP proxy, or a SOCKS4a proxy when it came from "socks_proxy". Filled in the
// constructor and only read afterwards, so any thread may ask.
class ProxyResolver {
 public:
  // With `skipSocks` no SOCKS proxy is used.
  explicit ProxyResolver(bool skipSocks);

  // The proxy for libcurl's proxy option; empty for a direct connection.
  std::string GetProxyForUrl(std::string_view url) const;

 private:
  std::string ProxyForScheme(std::string_view scheme) const;
  bool Bypasses(std::string_view url) const;

  std::string httpProxy_;
  std::string httpsProxy_;
  std::string allProxy_;
  std::string socksProxy_;
  std::vector<std::string> bypassList_;
};

}  // namespace velmor::network
