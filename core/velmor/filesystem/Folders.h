#pragma once

#include <string>
#include <string_view>

#include "velmor/os/KnownFolders.h"

namespace velmor::filesystem {

// The root of the system's file tree: "/".
std::string GetSystemDrive();
// "<local application data>/Velmor/<name>"; empty when the known folder is unavailable.
std::string GetApplicationDataFolder(std::string_view name);
// "<local application data>/Velmor/Library"; empty when the known folder is unavailable.
std::string GetLibraryFolder();
// The "_Velmor_" folder that holds the library data of the file system of `path`: in the
// Music folder on the Music folder's file system and on the root file system (never
// "/_Velmor_"), else at the mount point. Empty when there is none.
std::string GetVelmorFolderForPath(std::string_view path);
std::string GetVelmorFolderForPath(std::string_view path, std::string_view musicFolder);
// A well-known user folder; empty when it cannot be determined.
std::string GetKnownFolderPath(os::KnownFolder folder);

}  // namespace velmor::filesystem
