#pragma once

#include <string>

namespace velmor::os {

// The program's per-user runtime folder, which holds its instance lock and its socket:
// "$XDG_RUNTIME_DIR/velmor-duvire" when that variable is an absolute path, else
// "/tmp/velmor-duvire-<uid>". Only names it; see PrepareRuntimeFolder. Any thread.
std::string RuntimeFolderPath();

// Makes `folder` ready for private use: creates it with mode 0700, or accepts an existing one
// only when it is a folder (not a link to one) owned by this user with mode 0700, so no other
// user can plant or reach anything in it. 0, or EPERM (owned by another user), EACCES (other
// mode), ENOTDIR (not a folder) or the errno of creating or reading it. Any thread.
[[nodiscard]] int PrepareRuntimeFolder(const std::string& folder);

}  // namespace velmor::os
