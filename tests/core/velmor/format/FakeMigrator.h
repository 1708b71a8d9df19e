#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/format/UserFileMigrator.h"

namespace velmor::format::testing {

// Records what it is given; answers with `answer`, or hands the text back unchanged.
class FakeMigrator : public tidewheel::migration::UserFileMigrator {
 public:
  struct Call {
    bool upgrade;
    std::string json;
    std::vector<std::string> scripts;
    std::vector<std::string> metadata;
  };

  Result Upgrade(const std::string& json, const std::vector<std::string>& scripts,
                 const std::vector<std::string>& metadata) override {
    calls.push_back({true, json, scripts, metadata});
    return answer.value_or(Result{{}, json, {}});
  }
  Result Downgrade(const std::string& json, const std::vector<std::string>& scripts) override {
    calls.push_back({false, json, scripts, {}});
    return answer.value_or(Result{{}, json, {}});
  }

  std::optional<Result> answer;
  std::vector<Call> calls;
};

}  // namespace velmor::format::testing
