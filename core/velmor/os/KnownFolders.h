#pragma once

#include <string>

namespace velmor::os {

// The user's local application-data folder: $XDG_DATA_HOME when it is an absolute path,
// else "$HOME/.local/share". Empty when neither can be determined.
std::string LocalApplicationDataFolder();

// The well-known user folders the program names.
enum class KnownFolder {
  LocalApplicationData,  // $XDG_DATA_HOME
  RoamingApplicationData,  // $XDG_CONFIG_HOME
  Desktop,
  Documents,
  Downloads,
  Music,
  Pictures,
  Videos,
};

// The folder's absolute path: the XDG user-dirs entry ($XDG_CONFIG_HOME/user-dirs.dirs) or
// the usual default below $HOME ("~/Music", ...). Empty when no home folder is known.
std::string KnownFolderPath(KnownFolder folder);

}  // namespace velmor::os
