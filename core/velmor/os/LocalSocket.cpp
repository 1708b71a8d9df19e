#include "velmor/os/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace velmor::os {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSocketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

const sockaddr* AsSocketAddress(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

// Waits until `fd` is ready for `events`, in slices of the poll interval, asking the cancel
// test after each empty slice. 0 when ready (an error or hang-up counts: the next call on the
// socket reports it), ETIMEDOUT after the deadline, ECANCELED, or the errno of poll.
int WaitReady(int fd, short events, Clock::time_point deadline, const WaitLimits& limits) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(std::min(left, limits.pollInterval).count()));
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return errno;
    if (limits.cancel && limits.cancel()) return ECANCELED;
  }
}

// Runs a non-blocking call (returning -1 with errno on failure) until it goes through, waiting
// for `events` whenever it would block. Its result, or -1 with the failure in `error`.
template <typename Call>
ssize_t WhenReady(int fd, short events, Clock::time_point deadline, const WaitLimits& limits, int& error, Call call) {
  for (;;) {
    const ssize_t result = call();
    if (result >= 0) return result;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      return -1;
    }
    error = WaitReady(fd, events, deadline, limits);
    if (error != 0) return -1;
  }
}

bool IsRetryableConnectError(int error) {
  return error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
}

bool IsSocketFile(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

int Bind(int fd, const sockaddr_un& address) {
  return bind(fd, AsSocketAddress(address), sizeof address) == 0 ? 0 : errno;
}

}  // namespace

LocalConnection::~LocalConnection() { Close(); }

LocalConnection::LocalConnection(LocalConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LocalConnection& LocalConnection::operator=(LocalConnection&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void LocalConnection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int LocalConnection::GetPeerCredentials(PeerCredentials& credentials) const {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return errno;
  credentials.pid = peer.pid;
  credentials.uid = peer.uid;
  return 0;
}

int LocalConnection::ReadMessage(std::string& message, std::size_t longest, const WaitLimits& limits) {
  message.clear();
  const Clock::time_point deadline = Clock::now() + limits.timeout;
  std::array<char, 2048> chunk;
  int error = 0;
  while (message.size() <= longest) {
    const std::size_t wanted = std::min(chunk.size(), longest + 1 - message.size());
    const ssize_t received =
        WhenReady(fd_, POLLIN, deadline, limits, error, [&] { return recv(fd_, chunk.data(), wanted, 0); });
    if (received < 0) return error;
    if (received == 0) return 0;
    message.append(chunk.data(), static_cast<std::size_t>(received));
  }
  return EMSGSIZE;
}

int LocalConnection::WriteAll(std::string_view data, const WaitLimits& limits) {
  const Clock::time_point deadline = Clock::now() + limits.timeout;
  int error = 0;
  while (!data.empty()) {
    const ssize_t sent = WhenReady(fd_, POLLOUT, deadline, limits, error,
                                   [&] { return send(fd_, data.data(), data.size(), MSG_NOSIGNAL); });
    if (sent < 0) return error;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return 0;
}

int ConnectLocal(const std::string& path, std::chrono::milliseconds retryInterval, std::chrono::milliseconds retryLimit,
                 LocalConnection& connection) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return ENAMETOOLONG;
  const Clock::time_point start = Clock::now();
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | kSocketFlags, 0);
    if (fd < 0) return errno;
    if (connect(fd, AsSocketAddress(address), sizeof address) == 0) {
      connection = LocalConnection(fd);
      return 0;
    }
    const int error = errno;
    close(fd);
    if (!IsRetryableConnectError(error) || Clock::now() - start >= retryLimit) return error;
    std::this_thread::sleep_for(retryInterval);
  }
}

LocalListener::~LocalListener() { Close(); }

int LocalListener::Listen(const std::string& path, bool mayReplaceStale) {
  Close();
  sockaddr_un address;
  if (!MakeAddress(path, address)) return ENAMETOOLONG;
  const int fd = socket(AF_UNIX, SOCK_STREAM | kSocketFlags, 0);
  if (fd < 0) return errno;
  int error = Bind(fd, address);
  if (error == EADDRINUSE && mayReplaceStale && IsSocketFile(path)) {
    unlink(path.c_str());
    error = Bind(fd, address);
  }
  if (error == 0 && listen(fd, 1) != 0) {
    error = errno;
    unlink(path.c_str());
  }
  if (error != 0) {
    close(fd);
    return error;
  }
  fd_ = fd;
  path_ = path;
  return 0;
}

int LocalListener::Accept(LocalConnection& connection, const WaitLimits& limits) {
  const Clock::time_point deadline = Clock::now() + limits.timeout;
  int error = 0;
  // A client that gave up while waiting in the backlog aborts only its own connection.
  for (;;) {
    const auto fd = WhenReady(fd_, POLLIN, deadline, limits, error,
                              [this] { return static_cast<ssize_t>(accept4(fd_, nullptr, nullptr, kSocketFlags)); });
    if (fd >= 0) {
      connection = LocalConnection(static_cast<int>(fd));
      return 0;
    }
    if (error != ECONNABORTED) return error;
  }
}

void LocalListener::Close() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

}  // namespace velmor::os
