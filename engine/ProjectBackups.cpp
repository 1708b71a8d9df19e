#include "engine/ProjectBackups.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <map>
#include <regex>
#include <vector>

#include "model/Application.h"
#include "velmor/filesystem/DirectoryListing.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel {
namespace {

constexpr std::size_t kOlderBackupsKept = 9;
constexpr std::string_view kBackupInfix = " - Backup";

const std::regex& BackupPattern() {
  static const std::regex pattern(
      R"(.* - Backup (\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}) \(([0-9a-z]{16})\)\.zod)", std::regex::ECMAScript);
  return pattern;
}

// 64-bit FNV-1a of the text as 16 lower-case hexadecimal digits.
std::string ContentStamp(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : text) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return digits;
}

std::string BackupFolderFor(const std::string& projectPath) {
  if (model::IsProjectInProjectFolder(projectPath)) {
    return filesystem::Join({filesystem::GetParentPath(projectPath), "Project Backups"});
  }
  const std::string dataDirectory = GetApplicationDataDirectory();
  if (dataDirectory.empty()) return {};
  return filesystem::Join({dataDirectory, "Project Backups"});
}

}  // namespace

bool IsProjectBackupName(const std::string& fileName) { return std::regex_match(fileName, BackupPattern()); }

std::string GetProjectBackupTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[20];
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local) == 0) {
    VELMOR_LOG_ERROR(Engine) << "Failed to get project backup timestamp";
    return {};
  }
  return text;
}

void PruneProjectBackups(const std::string& backupFolder, const std::string& projectName,
                         const std::string& contentStamp) {
  std::vector<std::string> files;
  filesystem::ListFiles(files, backupFolder, "");
  std::multimap<std::string, std::string> older;  // equal timestamps keep the listing order
  for (const std::string& path : files) {
    const std::string name = filesystem::GetFilename(path);
    std::smatch match;
    if (!std::regex_match(name, match, BackupPattern())) continue;
    if (name.substr(0, name.find(kBackupInfix)) != projectName) continue;
    if (match[2] == contentStamp) {
      if (!filesystem::Remove(path)) VELMOR_LOG_ERROR(Engine) << "Failed to delete matching project backup file";
      continue;
    }
    older.emplace(match[1], path);
  }
  while (older.size() > kOlderBackupsKept) {
    if (!filesystem::Remove(older.begin()->second)) {
      VELMOR_LOG_ERROR(Engine) << "Failed to delete old project backup file";
      return;
    }
    older.erase(older.begin());
  }
}

void WriteProjectBackup(const std::string& projectPath, std::string_view projectText) {
  const std::string folder = BackupFolderFor(projectPath);
  if (folder.empty()) {
    VELMOR_LOG_ERROR(Engine) << "Failed to get project backup directory";
    return;
  }
  if (!filesystem::CreateDirectories(folder)) {
    VELMOR_LOG_ERROR(Engine) << "Failed to create project backup directory";
    return;
  }
  const std::string stamp = ContentStamp(projectText);
  const std::string projectName = filesystem::GetStem(projectPath);
  PruneProjectBackups(folder, projectName, stamp);
  const std::string timestamp = GetProjectBackupTimestamp();
  if (timestamp.empty()) return;
  const std::string name = projectName + " - Backup " + timestamp + " (" + stamp + ").zod";
  if (!filesystem::WriteFile(filesystem::Join({folder, name}), projectText)) {
    VELMOR_LOG_ERROR(Engine) << "Failed to write project backup file to disk";
  }
}

}  // namespace velmor::tidewheel
