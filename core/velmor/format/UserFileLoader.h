#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/fwd.h>

#include "velmor/format/UserFileType.h"

namespace velmor::data {
class DataResources;
}
namespace velmor::tidewheel::migration {
class UserFileMigrator;
}

namespace velmor::format {

struct ReadUserFileResult {
  enum class Code : std::int32_t { Success = 0, InvalidContents = 1, DowngradeUnsupported = 2, MigrationError = 3 };

  Code code = Code::Success;
  // Both empty unless a migration ran and succeeded.
  std::vector<std::string> notifications;
  std::vector<std::pair<std::int32_t, std::int32_t>> steps;  // (from, to) in the order they ran
};

// One version step of a migration chain; `from` and `to` differ by one.
struct MigrationStep {
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::string script;
};

// Parses `text` into `document`, checks its "version" and carries an older file (or a newer
// settings file) to `currentVersion` through the migration scripts. On Success the document
// holds the file at the current version; after any other outcome its content is unspecified.
// `patternMetadata` is the JSON text a pattern file's last step needs; empty for other callers.
ReadUserFileResult ReadUserFile(rapidjson::Document& document, data::DataResources& resources,
                                tidewheel::migration::UserFileMigrator& migrator, std::int32_t currentVersion,
                                UserFileType type, const std::string& text, const std::string& patternMetadata);

// The scripts from `fileVersion` to `targetVersion` (which differ) in running order; empty
// after an ERROR line when any script of the chain is missing or empty.
std::vector<MigrationStep> GetMigrationSteps(data::DataResources& resources, UserFileType type,
                                             std::int32_t fileVersion, std::int32_t targetVersion);

}  // namespace velmor::format
