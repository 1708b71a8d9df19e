#include "velmor/network/ProxyResolver.h"

#include <algorithm>
#include <cstdlib>

#include "velmor/URI.h"
#include "velmor/network/Trimmed.h"

namespace velmor::network {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(Trimmed(value));
}

std::string FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::string value = Environment(name);
    if (!value.empty()) return value;
  }
  return {};
}

// The proxy with an explicit scheme, or empty when it is a SOCKS proxy that must be skipped.
std::string WithScheme(std::string proxy, std::string_view defaultScheme, bool skipSocks) {
  if (proxy.empty()) return {};
  if (proxy.find("://") == std::string::npos) proxy = std::string(defaultScheme) + "://" + proxy;
  std::string scheme = proxy.substr(0, proxy.find("://"));
  URI::ToLowerInPlace(scheme);
  return skipSocks && scheme.starts_with("socks") ? std::string() : proxy;
}

// The text up to the first "/" after any "scheme://".
std::string_view HostPart(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd != std::string_view::npos) url.remove_prefix(schemeEnd + 3);
  return url.substr(0, url.find('/'));
}

}  // namespace

ProxyResolver::ProxyResolver(bool skipSocks)
    : httpProxy_(WithScheme(Environment("http_proxy"), "http", skipSocks)),
      httpsProxy_(WithScheme(Environment("https_proxy"), "http", skipSocks)),
      allProxy_(WithScheme(FirstSet({"all_proxy", "ALL_PROXY"}), "http", skipSocks)),
      socksProxy_(WithScheme(Environment("socks_proxy"), "socks4a", skipSocks)) {
  for (const std::string& entry : SplitString(FirstSet({"NO_PROXY", "no_proxy"}), ",", true)) {
    std::string trimmed(Trimmed(entry));
    if (!trimmed.empty()) bypassList_.push_back(std::move(trimmed));
  }
}

std::string ProxyResolver::GetProxyForUrl(std::string_view url) const {
  const std::size_t schemeEnd = url.find("://");
  std::string scheme(url.substr(0, schemeEnd == std::string_view::npos ? 0 : schemeEnd));
  URI::ToLowerInPlace(scheme);
  std::string proxy = ProxyForScheme(scheme);
  return proxy.empty() || Bypasses(url) ? std::string() : proxy;
}

std::string ProxyResolver::ProxyForScheme(std::string_view scheme) const {
  const std::string& own = scheme == "https" ? httpsProxy_ : scheme == "http" ? httpProxy_ : allProxy_;
  for (const std::string* proxy : {&own, &allProxy_, &socksProxy_}) {
    if (!proxy->empty()) return *proxy;
  }
  return {};
}

bool ProxyResolver::Bypasses(std::string_view url) const {
  const std::string_view host = HostPart(url);
  return std::any_of(bypassList_.begin(), bypassList_.end(), [host](std::string entry) {
    // "*" alone bypasses every host, "*.example.com" every host that holds ".example.com".
    std::erase(entry, '*');
    return entry.empty() || host.find(entry) != std::string_view::npos;
  });
}

}  // namespace velmor::network
