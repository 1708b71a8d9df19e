#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velmor::device {

// Watches a device folder (ALSA's /dev/snd) for devices coming and going, and calls onChange
// from a thread of its own. It uses inotify while the folder exists; while it is missing, or
// when inotify is unavailable, it compares the folder's listing every pollInterval. A machine
// without the folder costs one short poll per interval and no log lines.
class DeviceFolderWatch {
 public:
  // Starts the watch. onChange must be cheap and thread-safe, such as setting a flag.
  DeviceFolderWatch(std::filesystem::path folder, std::function<void()> onChange,
                    std::chrono::milliseconds pollInterval);
  // Wakes and joins the thread without waiting for the poll interval.
  ~DeviceFolderWatch();
  DeviceFolderWatch(const DeviceFolderWatch&) = delete;
  DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

 private:
  void Run();
  // Adds the inotify watch when the folder exists; true while watching.
  bool Watch();
  // Reads the pending inotify events; true when any concerns the folder's entries.
  bool DrainEvents();
  // The folder's entry names, at most a bounded number of them; empty when it is missing.
  std::vector<std::string> Listing() const;
  // Takes a fresh listing into `listing`; true when it differs.
  bool Relist(std::vector<std::string>& listing) const;

  const std::filesystem::path folder_;
  const std::function<void()> onChange_;
  const std::chrono::milliseconds pollInterval_;
  int inotify_ = -1;
  int watch_ = -1;  // watch thread
  int wake_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace velmor::device
