#pragma once

#include <string>
#include <vector>

#include "velmor/filesystem/FileOperationResults.h"
#include "velmor/filesystem/SidecarTransfer.h"

namespace velmor::filesystem::work {

// Copies the files of the source URI texts (moved out of the list) into `folder` (a local
// path, created first), each with its sidecar files, never replacing a file there. Item i of
// the operation is source i. One record per file handled before a cancellation.
std::vector<CopyResult> CopyFileUrisToDirectory(std::vector<std::string>& sourceUris, const std::string& folder,
                                                SidecarTransfer& sidecars, const OperationContext& operation);

// The same for moves; an interrupted move between file systems ends the work at once,
// without a record for that file.
std::vector<MoveResult> MoveFileUrisToDirectory(std::vector<std::string>& sourceUris, const std::string& folder,
                                                SidecarTransfer& sidecars, const OperationContext& operation);

}  // namespace velmor::filesystem::work
