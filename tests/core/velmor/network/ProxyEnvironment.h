#pragma once

#include <stdlib.h>

#include <map>
#include <string>

namespace velmor::network::fixture {

// Sets the proxy variables for one test (unset when not given) and restores them afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      if (const char* old = getenv(name)) saved_[name] = old;
      const auto value = values.find(name);
      if (value != values.end()) {
        setenv(name, value->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~ProxyEnvironment() {
    for (const char* name : kNames) {
      const auto old = saved_.find(name);
      if (old != saved_.end()) {
        setenv(name, old->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy",  "https_proxy", "all_proxy", "ALL_PROXY",
                                           "socks_proxy", "NO_PROXY",    "no_proxy"};
  std::map<std::string, std::string> saved_;
};

}  // namespace velmor::network::fixture
