#include "velmor/os/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace velmor::os {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};

std::atomic<int> gWriteDescriptor{-1};
struct sigaction gPrevious[2];

void OnQuitSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already holds a quit request; the lost byte changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(gWriteDescriptor.load(), &byte, 1);
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  int descriptors[2];
  if (::pipe2(descriptors, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readDescriptor_ = descriptors[0];
  writeDescriptor_ = descriptors[1];
  gWriteDescriptor = writeDescriptor_;
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &action, &gPrevious[i]);
}

QuitSignals::~QuitSignals() {
  if (!IsValid()) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kQuitSignals[i], &gPrevious[i], nullptr);
  gWriteDescriptor = -1;
  ::close(readDescriptor_);
  ::close(writeDescriptor_);
}

int QuitSignals::Drain() {
  char bytes[64];
  const ssize_t count = ::read(readDescriptor_, bytes, sizeof(bytes));
  return count > 0 ? static_cast<int>(count) : 0;
}

}  // namespace velmor::os
