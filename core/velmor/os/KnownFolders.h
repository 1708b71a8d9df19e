#pragma once

#include <string>

namespace velmor::os {

// The user's local application-data folder: $XDG_DATA_HOME when it is an absolute path,
// else "$HOME/.local/share". Empty when neither can be determined.
std::string LocalApplicationDataFolder();

}  // namespace velmor::os
