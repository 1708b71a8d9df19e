#include "velmor/network/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::network {
namespace {

// libcurl is set up once for the whole process before main runs, while no other thread exists.
// A failure is reported when the first transport is made, as logging is not ready yet here.
class CurlGlobal {
 public:
  CurlGlobal() : result_(curl_global_init(CURL_GLOBAL_ALL)) {}
  ~CurlGlobal() { curl_global_cleanup(); }
  bool Succeeded() const { return result_ == CURLE_OK; }

 private:
  CURLcode result_;
};

const CurlGlobal kCurlGlobal;

void ReportGlobalInitialisation() {
  static const bool reported = [] {
    if (!kCurlGlobal.Succeeded()) VELMOR_LOG_ERROR(Network) << "We always expect curl_global_init to succeed";
    return true;
  }();
  (void)reported;
}

}  // namespace

CurlTransport::CurlTransport(thread::OperationQueue& queue) : queue_(queue), overrides_(8) {
  overrides_.max_load_factor(1.0f);
  ReportGlobalInitialisation();
}

bool CurlTransport::HasActiveStreams() {
  std::lock_guard lock(streamsMutex_);
  return std::any_of(streams_.begin(), streams_.end(), [](const auto& stream) { return stream->IsActive(); });
}

std::shared_ptr<TransportStream> CurlTransport::OpenStream(const Request& request, const ProxyResolver* proxyResolver) {
  Request copy = request;
  copy.uri = ResolveUri(copy.uri);
  auto stream = std::make_shared<CurlStream>(queue_, std::move(copy), proxyResolver);
  std::lock_guard lock(streamsMutex_);
  streams_.push_back(stream);
  return stream;
}

void CurlTransport::CancelStream(const TransportStream* stream) {
  std::shared_ptr<CurlStream> dropped;  // released after the lock, so the stream never ends under it
  {
    std::lock_guard lock(streamsMutex_);
    const auto found =
        std::find_if(streams_.begin(), streams_.end(), [stream](const auto& live) { return live.get() == stream; });
    if (found != streams_.end()) {
      dropped = std::move(*found);
      streams_.erase(found);
    }
  }
  if (!dropped) {
    VELMOR_LOG_WARNING(Network) << "Stream was cancelled when there was no active stream instance, likely because "
                                << "it's been destroyed twice";
  }
}

void CurlTransport::SetHostOverrides(HostOverrides overrides) {
  std::lock_guard lock(overridesMutex_);
  for (const auto& [origin, replacement] : overrides) {
    overrides_.emplace(URI::ParseLenient(origin).GetSchemeAndAuthority(),
                       URI::ParseLenient(replacement).GetSchemeAndAuthority());
  }
}

URI CurlTransport::ResolveUri(const URI& uri) {
  const std::string text = uri.ToString();
  std::string replacementText;
  {
    std::lock_guard lock(overridesMutex_);
    const auto found = overrides_.find(uri.GetSchemeAndAuthority());
    if (found == overrides_.end()) return URI(text);
    replacementText = found->second;
  }
  const URI replacement(replacementText);
  const URI copy(text);
  std::string scheme = replacement.Scheme().empty() ? copy.Scheme() : replacement.Scheme();
  std::string host = replacement.Host().empty() ? copy.Host() : replacement.Host();
  URI::ToLowerInPlace(scheme);
  URI::ToLowerInPlace(host);
  const std::string& port = replacement.Port().empty() ? copy.Port() : replacement.Port();
  // Path, query and fragment stay as they were composed.
  const std::string rest = copy.ToString().substr(copy.GetSchemeAndAuthority().size());
  return URI(scheme + "://" + URI::PercentEncode(host) + (port.empty() ? "" : ":" + port) + rest);
}

std::unique_ptr<Transport> MakeCurlTransport(thread::OperationQueue& queue) {
  return std::make_unique<CurlTransport>(queue);
}

}  // namespace velmor::network
