#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace velmor::network::fixture {

// Sets the proxy variables for one test (unset when not given) and restores them afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      const auto value = values.find(name);
      variables_.push_back(std::make_unique<testing::ScopedEnvironment>(
          name, value != values.end() ? std::optional<std::string>(value->second) : std::nullopt));
    }
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy",  "https_proxy", "all_proxy", "ALL_PROXY",
                                           "socks_proxy", "NO_PROXY",    "no_proxy"};
  std::vector<std::unique_ptr<testing::ScopedEnvironment>> variables_;
};

}  // namespace velmor::network::fixture
