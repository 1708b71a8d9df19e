#pragma once

#include <string>
#include <vector>

#include "velmor/filesystem/FileOperationResults.h"

namespace velmor::filesystem::work {

// Deletes every folder of the trees of the given folder URI texts that holds nothing, deepest
// first, so that a folder whose subfolders were all empty goes too. Folders holding only
// system files (IsSystemFileName) lose those files and count as empty. A symbolic link is
// content: it is never descended into, and nothing is deleted through it. Subfolders whose
// names begin with "." are not looked into: their parent then fails to go (Error).
RemoveEmptyDirectoriesResult RemoveEmptyDirectories(const std::vector<std::string>& directoryUris,
                                                    const OperationContext& operation);

}  // namespace velmor::filesystem::work
