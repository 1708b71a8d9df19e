#pragma once

#include <string>
#include <vector>

#include "velmor/format/UserFileMigrator.h"

namespace velmor {

// Runs migration scripts written in JavaScript. Each script defines the functions "upgrade"
// and "downgrade", each taking the document as an object (and, for "upgrade", the metadata
// object or undefined) and returning the migrated document as an object; it may add notes for
// the user through the global "notification_handler". Every call builds and discards its own
// script engine on the caller's thread, so any thread may migrate, several at once. Never
// throws: failures come back as the result's error text. Scripts run without a time limit.
// The Qt application object must exist while a call runs.
class JSUserFileMigrator : public tidewheel::migration::UserFileMigrator {
 public:
  JSUserFileMigrator() = default;
  JSUserFileMigrator(const JSUserFileMigrator&) = delete;
  JSUserFileMigrator& operator=(const JSUserFileMigrator&) = delete;

  // `metadata` holds JSON texts by script position; a missing or empty one gives undefined.
  Result Upgrade(const std::string& json, const std::vector<std::string>& scripts,
                 const std::vector<std::string>& metadata) override;
  Result Downgrade(const std::string& json, const std::vector<std::string>& scripts) override;
};

}  // namespace velmor
