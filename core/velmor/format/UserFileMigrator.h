#pragma once

#include <string>
#include <vector>

namespace velmor::tidewheel::migration {

// Runs the migration scripts of one version chain over a user file's JSON text. Never throws;
// every failure comes back in the result's error text.
class UserFileMigrator {
 public:
  struct Result {
    std::string error;  // empty when every script succeeded
    std::string json;   // the migrated document; empty on failure
    std::vector<std::string> notifications;  // translated texts the scripts raised; empty on failure
  };

  virtual ~UserFileMigrator() = default;
  // Runs each script's upgrade function in order; `metadata` holds one JSON text per script,
  // empty for a script that gets none.
  virtual Result Upgrade(const std::string& json, const std::vector<std::string>& scripts,
                         const std::vector<std::string>& metadata) = 0;
  // Runs each script's downgrade function in order.
  virtual Result Downgrade(const std::string& json, const std::vector<std::string>& scripts) = 0;
};

}  // namespace velmor::tidewheel::migration
