#include "velmor/os/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace velmor::os {
namespace {

std::string AbsoluteEnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnvironmentPath("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      result->pw_dir == nullptr || result->pw_dir[0] != '/') {
    return {};
  }
  return result->pw_dir;
}

std::string FolderBelowHome(const std::string& environmentName, const char* defaultBelowHome) {
  std::string folder = AbsoluteEnvironmentPath(environmentName.c_str());
  if (!folder.empty()) return folder;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

// $XDG_CONFIG_HOME or ~/.config: the roaming data folder, and the one that holds user-dirs.dirs.
std::string ConfigFolder() { return FolderBelowHome("XDG_CONFIG_HOME", ".config"); }

// The value of `key` in user-dirs.dirs: a line such as XDG_MUSIC_DIR="$HOME/Music".
// Only "$HOME/..." and absolute values are valid there.
std::string UserDirsEntry(const std::string& key, const std::string& home) {
  const std::string config = ConfigFolder();
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = key + "=\"";
  while (std::getline(file, line)) {
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (value.empty() || value[0] != '/' || value.find('\\') != std::string::npos) return {};
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return {};
}

std::string UserFolder(const char* key, const char* defaultName) {
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  std::string folder = UserDirsEntry(key, home);
  // An entry equal to the home folder means "disabled"; the program still wants its own folder.
  return folder.empty() || folder == home ? home + "/" + defaultName : folder;
}

}  // namespace

std::string LocalApplicationDataFolder() { return FolderBelowHome("XDG_DATA_HOME", ".local/share"); }

std::string KnownFolderPath(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::LocalApplicationData: return LocalApplicationDataFolder();
    case KnownFolder::RoamingApplicationData: return ConfigFolder();
    case KnownFolder::Desktop: return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    case KnownFolder::Documents: return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case KnownFolder::Downloads: return UserFolder("XDG_DOWNLOAD_DIR", "Downloads");
    case KnownFolder::Music: return UserFolder("XDG_MUSIC_DIR", "Music");
    case KnownFolder::Pictures: return UserFolder("XDG_PICTURES_DIR", "Pictures");
    case KnownFolder::Videos: return UserFolder("XDG_VIDEOS_DIR", "Videos");
  }
  return {};
}

}  // namespace velmor::os
