#include "velmor/format/UserFileLoader.h"

#include <algorithm>
#include <optional>

#include <rapidjson/document.h>

#include "velmor/data/DataResources.h"
#include "velmor/data/JsonText.h"
#include "velmor/format/MigrationScripts.h"
#include "velmor/format/UserFileMigrator.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

using Code = ReadUserFileResult::Code;
using tidewheel::migration::UserFileMigrator;

// The file's own version, or nothing after an ERROR line.
std::optional<std::int32_t> ReadVersion(const rapidjson::Document& document) {
  if (!document.IsObject()) {
    VELMOR_LOG_ERROR(Migration) << "Projet root is not an object";
    return std::nullopt;
  }
  const auto version = document.FindMember("version");
  if (version == document.MemberEnd()) {
    VELMOR_LOG_ERROR(Migration) << "Could not find 'version' in user file";
    return std::nullopt;
  }
  if (!version->value.IsInt()) {
    VELMOR_LOG_ERROR(Migration) << "'version' in user file must be an integer";
    return std::nullopt;
  }
  return version->value.GetInt();
}

std::string GetScriptPath(UserFileType type, std::int32_t lower) {
  return GetMigrationFolder(type) + "/" + std::to_string(lower) + "_" + std::to_string(lower + 1) + ".js";
}

// Only the last step of a pattern file needs to know about the pattern it lands in.
std::string GetStepMetadata(UserFileType type, const MigrationStep& step, const std::string& patternMetadata) {
  const bool lastPatternStep = type == UserFileType::Pattern && step.from == 7 && step.to == 8;
  return lastPatternStep ? patternMetadata : std::string();
}

ReadUserFileResult Migrate(rapidjson::Document& document, UserFileMigrator& migrator,
                           const std::vector<MigrationStep>& steps, std::int32_t fileVersion,
                           std::int32_t currentVersion, UserFileType type, const std::string& patternMetadata) {
  ReadUserFileResult success;
  std::vector<std::string> scripts;
  std::vector<std::string> metadata;
  for (const MigrationStep& step : steps) {
    success.steps.emplace_back(step.from, step.to);
    scripts.push_back(step.script);
    metadata.push_back(GetStepMetadata(type, step, patternMetadata));
  }

  // The scripts see the target version already, whichever direction they run.
  document["version"].SetInt(currentVersion);
  const std::string json = data::JsonToString(document);
  // A document too deep to write (logged by the writer) cannot be handed to the scripts.
  if (json.empty()) return ReadUserFileResult{Code::InvalidContents, {}, {}};

  const bool upgrade = fileVersion < currentVersion;
  const char* direction = upgrade ? "Upgrading" : "Downgrading";
  VELMOR_LOG_INFO(Migration) << direction << " user file from version " << fileVersion << " to " << currentVersion;
  UserFileMigrator::Result migrated =
      upgrade ? migrator.Upgrade(json, scripts, metadata) : migrator.Downgrade(json, scripts);
  if (!migrated.error.empty()) {
    VELMOR_LOG_ERROR(Migration) << "User file " << (upgrade ? "upgrade" : "downgrade")
                                << " error: " << migrated.error;
    return ReadUserFileResult{Code::MigrationError, {}, {}};
  }
  if (data::ParseJson(document, migrated.json).IsError()) {
    VELMOR_LOG_ERROR(Migration) << "Unable to parse migrated user file";
    return ReadUserFileResult{Code::InvalidContents, {}, {}};
  }
  success.notifications = std::move(migrated.notifications);
  return success;
}

}  // namespace

ReadUserFileResult ReadUserFile(rapidjson::Document& document, data::DataResources& resources,
                                tidewheel::migration::UserFileMigrator& migrator, std::int32_t currentVersion,
                                UserFileType type, const std::string& text, const std::string& patternMetadata) {
  VELMOR_LOG_INFO(Migration) << "Loading a user file of type: " << GetUserFileTypeName(type);
  if (data::ParseJson(document, text).IsError()) {
    VELMOR_LOG_ERROR(Migration) << "Error parsing JSON document";
    return ReadUserFileResult{Code::InvalidContents, {}, {}};
  }
  const std::optional<std::int32_t> fileVersion = ReadVersion(document);
  if (!fileVersion) return ReadUserFileResult{Code::InvalidContents, {}, {}};

  VELMOR_LOG_INFO(Migration) << "Loaded user file at version: " << *fileVersion;
  VELMOR_LOG_INFO(Migration) << "Current format version: " << currentVersion;
  if (*fileVersion == currentVersion) return ReadUserFileResult{};
  if (*fileVersion > currentVersion && type != UserFileType::Settings) {
    return ReadUserFileResult{Code::DowngradeUnsupported, {}, {}};
  }

  const std::vector<MigrationStep> steps = GetMigrationSteps(resources, type, *fileVersion, currentVersion);
  if (steps.empty()) return ReadUserFileResult{Code::MigrationError, {}, {}};
  return Migrate(document, migrator, steps, *fileVersion, currentVersion, type, patternMetadata);
}

std::vector<MigrationStep> GetMigrationSteps(data::DataResources& resources, UserFileType type,
                                             std::int32_t fileVersion, std::int32_t targetVersion) {
  const bool upgrade = fileVersion < targetVersion;
  const std::int32_t lower = std::min(fileVersion, targetVersion);
  const std::int32_t higher = std::max(fileVersion, targetVersion);
  std::vector<MigrationStep> steps;
  // A chain with a gap is no chain: the first missing script ends it.
  for (std::int32_t version = lower; version < higher; ++version) {
    const std::string path = GetScriptPath(type, version);
    std::string script = resources.ReadResource(path);
    if (script.empty()) {
      VELMOR_LOG_ERROR(Migration) << "Migration script could not be loaded: " << path;
      return {};
    }
    if (upgrade) {
      steps.push_back(MigrationStep{version, version + 1, std::move(script)});
    } else {
      steps.push_back(MigrationStep{version + 1, version, std::move(script)});
    }
  }
  if (!upgrade) std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace velmor::format
