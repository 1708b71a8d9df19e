#pragma once

#include <string>

namespace velmor::tidewheel {

// The per-user data directory ("<local app data>/Velmor/Velmor Duvire"), or empty when the
// user's data folder cannot be determined. Per-user files append "/Log", "/Reports", … to it.
std::string GetApplicationDataDirectory();

// Sets glog up once per process: log folder = data directory + subfolder ("/Log" or
// "/Log/Sender"), every line also to standard error, a new file after 1 MB, program name
// "velmorstudio" with the extension ".log"; then prunes old log files of that folder.
// Without a data directory glog keeps its default folder.
void InitialiseLogging(const std::string& subfolder);

// Removes all but the 100 newest log files of a folder tree; failures are logged, never thrown.
void PruneLogFiles(const std::string& folder);

}  // namespace velmor::tidewheel
