#pragma once

#include <map>
#include <string>
#include <vector>

#include "velmor/data/DataResources.h"

namespace velmor::format::testing {

// Serves fixed texts by path and records every path asked for.
class FakeResources : public data::DataResources {
 public:
  std::string ReadResource(const std::string& path) override {
    reads.push_back(path);
    const auto found = texts.find(path);
    return found == texts.end() ? std::string() : found->second;
  }

  std::map<std::string, std::string> texts;
  std::vector<std::string> reads;
};

}  // namespace velmor::format::testing
