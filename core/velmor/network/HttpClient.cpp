#include "velmor/network/HttpClient.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "velmor/URI.h"
#include "velmor/filesystem/Files.h"
#include "velmor/network/Trimmed.h"

namespace velmor::network {

HttpClient::HttpClient(std::unique_ptr<Transport> transport)
    : transport_(std::move(transport)), proxyResolver_(std::make_unique<ProxyResolver>(false)) {}

TransportStreamHandle HttpClient::OpenStream(const Request& request, TransportStream::CompletionCallback completion) {
  auto body = std::make_shared<Bytes>();
  TransportStreamHandle handle(*transport_, request, proxyResolver_.get());
  handle.AddDataCallback([body](const Bytes& chunk) { body->insert(body->end(), chunk.begin(), chunk.end()); });
  handle.AddCompletionCallback([body, completion = std::move(completion)](Response& response) {
    response.body = std::move(*body);
    body->clear();
    if (completion) completion(response);
  });
  handle.Start();
  return handle;
}

void HttpClient::LoadHostOverrides(const std::string& path) {
  if (path.empty() || !filesystem::Exists(path)) return;
  transport_->SetHostOverrides(ParseHostOverrides(filesystem::ReadFile(path)));
}

namespace {

// The words of a line, split at white space. Read by hand: a regular expression recurses once
// per character and overflows the stack on a long line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t start = line.find_first_not_of(kWhiteSpace); start != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(kWhiteSpace, start), line.size());
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kWhiteSpace, end);
  }
  return words;
}

}  // namespace

HostOverrides ParseHostOverrides(std::string_view text) {
  HostOverrides overrides(8);
  overrides.max_load_factor(1.0f);
  for (const std::string& line : SplitString(text, "\n", false)) {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 2) overrides.emplace(words[0], words[1]);
  }
  return overrides;
}

}  // namespace velmor::network
