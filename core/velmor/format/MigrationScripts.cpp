#include "velmor/format/MigrationScripts.h"

#include <QDirIterator>
#include <QString>

#include <array>
#include <vector>

#include "velmor/data/DataResources.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::format {
namespace {

// Every file below a resource folder (subfolders too), as paths relative to the resource root.
std::vector<std::string> ListResourceFiles(const std::string& folder) {
  std::vector<std::string> paths;
  QDirIterator entries(QString::fromStdString(":/" + folder), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) paths.push_back(entries.next().mid(2).toStdString());
  return paths;
}

}  // namespace

std::string GetMigrationFolder(UserFileType type) {
  return "migration/" + std::string(GetUserFileTypeName(type));
}

void InstallMigrationScripts(data::DataResources& resources) {
  if (tidewheel::GetApplicationDataDirectory().empty()) {
    VELMOR_LOG_WARNING(Migration) << "No data directory to copy the migration scripts into";
    return;
  }
  constexpr std::array kTypes{UserFileType::Deck, UserFileType::Instrument, UserFileType::Pattern,
                              UserFileType::Project, UserFileType::Settings};
  for (const UserFileType type : kTypes) {
    const std::string folder = GetMigrationFolder(type);
    const std::vector<std::string> paths = ListResourceFiles(folder);
    filesystem::CreateDirectories(GetMigrationScriptCopyPath(folder));
    for (const std::string& path : paths) {
      const std::string copy = GetMigrationScriptCopyPath(path);
      // Scripts in subfolders need their folder too; WriteFile logs what it cannot write.
      filesystem::CreateDirectories(filesystem::GetParentPath(copy));
      filesystem::WriteFile(copy, resources.ReadResource(path));
    }
  }
}

std::string GetMigrationScriptCopyPath(const std::string& path) {
  if (!data::IsSafeResourcePath(path)) {
    VELMOR_LOG_WARNING(Migration) << "Migration script path leads out of the data directory: " << path;
    return {};
  }
  const std::string dataDirectory = tidewheel::GetApplicationDataDirectory();
  if (dataDirectory.empty()) return {};
  return filesystem::Join({dataDirectory, path});
}

}  // namespace velmor::format
