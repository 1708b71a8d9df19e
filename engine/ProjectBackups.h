#pragma once

#include <string>
#include <string_view>

namespace velmor::tidewheel {

// Dated, content-stamped copies of project texts in a "Project Backups" folder: the project's
// own folder when it lives in a project folder, else one shared folder in the data directory.
// Main thread. Failures are ERROR lines on "Engine", never reported to the caller.

// Prunes the project's older backups (one with the same content goes; of the rest the nine
// newest stay), then writes "<name> - Backup <local time> (<16 hex digits>).zod".
void WriteProjectBackup(const std::string& projectPath, std::string_view projectText);
// Deletes the project's backups with this content stamp, then the oldest of the rest until nine
// remain, stopping at the first failed deletion.
void PruneProjectBackups(const std::string& backupFolder, const std::string& projectName,
                         const std::string& contentStamp);
// The local time as "%Y-%m-%d %H-%M-%S"; empty (ERROR) when the time cannot be had.
std::string GetProjectBackupTimestamp();
// Whether a whole file name has the form of a backup's.
bool IsProjectBackupName(const std::string& fileName);

}  // namespace velmor::tidewheel
