#include "velmor/device/DeviceFolderWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "velmor/os/Threads.h"

namespace velmor::device {

namespace {

constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// A sound card brings a few dozen nodes; more are not worth comparing.
constexpr std::size_t kMaxListedEntries = 1024;
// Reads per wake-up: a flood of events is cut short; the next wake-up reads on.
constexpr int kMaxReadsPerWake = 16;

void CloseDescriptor(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

}  // namespace

DeviceFolderWatch::DeviceFolderWatch(std::filesystem::path folder, std::function<void()> onChange,
                                     std::chrono::milliseconds pollInterval)
    : folder_(std::move(folder)),
      onChange_(std::move(onChange)),
      pollInterval_(pollInterval),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  thread_ = std::thread([this] { Run(); });
}

DeviceFolderWatch::~DeviceFolderWatch() {
  stopping_.store(true);
  const std::uint64_t one = 1;
  // Without the wake event the thread never waits longer than the poll interval.
  [[maybe_unused]] const ssize_t written = wake_ >= 0 ? ::write(wake_, &one, sizeof(one)) : -1;
  thread_.join();
  CloseDescriptor(inotify_);
  CloseDescriptor(wake_);
}

void DeviceFolderWatch::Run() {
  os::SetCurrentThreadName("Device watch");
  std::vector<std::string> listing = Listing();
  bool watching = false;
  while (!stopping_.load()) {
    bool changed = false;
    if (!watching && Watch()) {
      // Entries made before the watch took hold are caught by one more look.
      watching = true;
      changed = Relist(listing);
    }
    std::array<pollfd, 2> fds{pollfd{wake_, POLLIN, 0}, pollfd{inotify_, POLLIN, 0}};
    const int timeout = watching && wake_ >= 0 ? -1 : static_cast<int>(pollInterval_.count());
    if (!changed && ::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      std::this_thread::sleep_for(pollInterval_);
    }
    if (stopping_.load()) return;
    if ((fds[1].revents & POLLIN) != 0) changed = DrainEvents() || changed;
    watching = watch_ >= 0;
    if (!watching) changed = Relist(listing) || changed;
    if (changed) onChange_();
  }
}

bool DeviceFolderWatch::Watch() {
  if (watch_ < 0 && inotify_ >= 0) {
    watch_ = ::inotify_add_watch(inotify_, folder_.c_str(), kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  }
  return watch_ >= 0;
}

bool DeviceFolderWatch::DrainEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool changed = false;
  for (int read = 0; read < kMaxReadsPerWake; ++read) {
    const ssize_t size = ::read(inotify_, buffer.data(), buffer.size());
    if (size <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof(event));
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      // The folder itself went away, and its devices with it: the listing poll takes over.
      if (event.wd == watch_ && (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        ::inotify_rm_watch(inotify_, watch_);
        watch_ = -1;
        changed = true;
      }
      if ((event.mask & (kEntryEvents | IN_Q_OVERFLOW)) != 0) changed = true;
    }
  }
  return changed;
}

bool DeviceFolderWatch::Relist(std::vector<std::string>& listing) const {
  std::vector<std::string> now = Listing();
  const bool changed = now != listing;
  listing = std::move(now);
  return changed;
}

std::vector<std::string> DeviceFolderWatch::Listing() const {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (names.size() == kMaxListedEntries) break;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velmor::device
