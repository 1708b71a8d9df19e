#include "app/CrashReportHandler.h"

#include <fcntl.h>
#include <glog/logging.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace velmor::tidewheel {
namespace {

constexpr std::size_t kBufferBytes = 4096;

// Filled before any crash; read only by the thread that dumps a crash.
struct PreparedReport {
  char path[kBufferBytes];
  char header[kBufferBytes];
  std::size_t headerSize;
  std::atomic<bool> ready;
};

PreparedReport preparedReport{};
// Whether the report file of this crash has been started; only the dumping thread gets there.
bool reportStarted = false;

void WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(descriptor, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
}

// glog's writer, called with the dump piece by piece from the signal handler: async-signal-safe
// calls only. The first piece creates the report with its header; later ones append.
void WriteFailureDump(const char* data, std::size_t size) {
  WriteAll(STDERR_FILENO, data, size);
  if (!preparedReport.ready.load(std::memory_order_acquire)) return;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (reportStarted ? O_APPEND : O_TRUNC);
  const int descriptor = ::open(preparedReport.path, flags, 0600);
  if (descriptor < 0) return;
  if (!reportStarted) WriteAll(descriptor, preparedReport.header, preparedReport.headerSize);
  reportStarted = true;
  WriteAll(descriptor, data, size);
  ::close(descriptor);
}

}  // namespace

bool PrepareCrashReport(const std::string& path, const std::string& header) {
  if (path.empty() || path.size() >= kBufferBytes || header.size() > kBufferBytes) return false;
  preparedReport.ready.store(false, std::memory_order_relaxed);
  // The copies below stay after the switch-off, for this thread's signals and for other threads.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::memcpy(preparedReport.path, path.c_str(), path.size() + 1);
  std::memcpy(preparedReport.header, header.data(), header.size());
  preparedReport.headerSize = header.size();
  preparedReport.ready.store(true, std::memory_order_release);
  return true;
}

void InstallCrashReportHandler() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction termination {};
  ::sigaction(SIGTERM, nullptr, &termination);
  google::InstallFailureWriter(&WriteFailureDump);
  google::InstallFailureSignalHandler();
  ::sigaction(SIGTERM, &termination, nullptr);
}

}  // namespace velmor::tidewheel
