#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace velmor::testing {

// A small tmpfs file system mounted on a test folder for the test's lifetime, where the test
// may mount (root in CI); tests skip with Reason() otherwise.
class ScopedMount {
 public:
  explicit ScopedMount(std::filesystem::path folder, const std::string& options = "size=4m")
      : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      reason_ = "cannot mount a tmpfs here: " + std::string(std::strerror(errno));
    }
  }
  ~ScopedMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::filesystem::path& Folder() const { return folder_; }
  bool RemountReadOnly() {
    return mounted_ && ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace velmor::testing
