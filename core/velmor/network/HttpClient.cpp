#include "velmor/network/HttpClient.h"

#include <regex>
#include <utility>

#include "velmor/URI.h"
#include "velmor/filesystem/Files.h"
#include "velmor/logging/Log.h"

namespace velmor::network {

HttpClient::HttpClient(std::unique_ptr<Transport> transport)
    : transport_(std::move(transport)), proxyResolver_(std::make_unique<ProxyResolver>(false)) {
  LoadHostOverrides({});
}

TransportStreamHandle HttpClient::OpenStream(const Request& request, TransportStream::CompletionCallback completion) {
  auto body = std::make_shared<Bytes>();
  TransportStreamHandle handle(*transport_, request, proxyResolver_.get());
  handle.AddDataCallback([body](const Bytes& chunk) { body->insert(body->end(), chunk.begin(), chunk.end()); });
  handle.AddCompletionCallback([body, completion = std::move(completion)](Response& response) {
    response.body = std::move(*body);
    body->clear();
    if (completion) completion(response);
  });
  if (const auto stream = handle.Lock()) {
    stream->Start();
  } else {
    VELMOR_LOG_WARNING(Network) << "A stream with no transport was opened";
  }
  return handle;
}

void HttpClient::LoadHostOverrides(const std::string& path) {
  if (path.empty() || !filesystem::Exists(path)) return;
  transport_->SetHostOverrides(ParseHostOverrides(filesystem::ReadFile(path)));
}

HostOverrides ParseHostOverrides(std::string_view text) {
  static const std::regex kLine(R"(^\s*(\S+)\s+(\S+)\s*$)");
  HostOverrides overrides(8);
  overrides.max_load_factor(1.0f);
  for (const std::string& line : SplitString(text, "\n", false)) {
    std::smatch match;
    if (std::regex_match(line, match, kLine)) overrides.emplace(match[1].str(), match[2].str());
  }
  return overrides;
}

}  // namespace velmor::network
