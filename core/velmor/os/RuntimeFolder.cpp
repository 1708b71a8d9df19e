#include "velmor/os/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmor::os {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;

int CheckPrivateFolder(const std::string& folder) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  if (status.st_uid != geteuid()) return EPERM;
  if ((status.st_mode & 07777) != kPrivateFolderMode) return EACCES;
  return 0;
}

}  // namespace

std::string RuntimeFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/velmor-duvire";
  return "/tmp/velmor-duvire-" + std::to_string(geteuid());
}

int PrepareRuntimeFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), kPrivateFolderMode) == 0) {
    // The umask may have taken bits away; the folder is ours, so set exactly what we want.
    if (chmod(folder.c_str(), kPrivateFolderMode) != 0) return errno;
  } else if (errno != EEXIST) {
    return errno;
  }
  return CheckPrivateFolder(folder);
}

}  // namespace velmor::os
