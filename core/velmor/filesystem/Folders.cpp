#include "velmor/filesystem/Folders.h"

#include "velmor/filesystem/Paths.h"
#include "velmor/os/Files.h"

namespace velmor::filesystem {
namespace {

constexpr const char* kVendorFolder = "Velmor";
constexpr const char* kDriveFolder = "_Velmor_";

}  // namespace

std::string GetSystemDrive() { return "/"; }

std::string GetApplicationDataFolder(std::string_view name) {
  const std::string base = os::LocalApplicationDataFolder();
  return base.empty() ? std::string() : Join({base, kVendorFolder, std::string(name)});
}

std::string GetLibraryFolder() { return GetApplicationDataFolder("Library"); }

std::string GetVelmorFolderForPath(std::string_view path) {
  return GetVelmorFolderForPath(path, os::KnownFolderPath(os::KnownFolder::Music));
}

std::string GetVelmorFolderForPath(std::string_view path, std::string_view musicFolder) {
  const auto converted = ToPath(path);
  if (!converted) return {};
  const std::string drive = GetDrive(path);
  const bool hasMusic = IsAbsolute(musicFolder);
  const bool onMusicDrive =
      hasMusic && (drive.empty() || drive == "/" || drive == os::MountPointOf(std::string(musicFolder)));
  const std::string base = onMusicDrive ? std::string(musicFolder) : drive;
  if (base.empty() || base == "/") return {};
  return Join({base, kDriveFolder});
}

std::string GetKnownFolderPath(os::KnownFolder folder) { return os::KnownFolderPath(folder); }

}  // namespace velmor::filesystem
