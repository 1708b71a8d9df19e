#pragma once

#include <string>

namespace velmor::os {

// Renames `from` to `to` unless `to` exists; never replaces. 0 or the errno value
// (EEXIST when `to` exists, EXDEV across file systems).
int RenameNoReplace(const std::string& from, const std::string& to);

// The mount point of the file system that holds `path` (absolute; the nearest existing
// ancestor counts for a path that does not exist yet). "/" when nothing better is known.
std::string MountPointOf(const std::string& path);

// Shows the item of a percent-encoded "file" URI (no "," unencoded) in the desktop's file
// manager (freedesktop FileManager1), else opens `folder`. True when one of the two started.
bool RevealInFileManager(const std::string& fileUri, const std::string& folder);

}  // namespace velmor::os
