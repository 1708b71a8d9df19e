#pragma once

#include <map>
#include <string>

#include "velmor/URI.h"

namespace velmor::analytics::fixture {

// The parameters of a hit's url (or body), decoded.
inline std::map<std::string, std::string> HitParameters(const std::string& url) {
  std::map<std::string, std::string> parameters;
  for (const std::string& pair : SplitString(url, "&", true)) {
    const std::size_t equals = pair.find('=');
    parameters[pair.substr(0, equals)] = equals == std::string::npos ? "" : URI::PercentDecode(pair.substr(equals + 1));
  }
  return parameters;
}

}  // namespace velmor::analytics::fixture
