#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmor::os {

// AF_UNIX stream sockets between processes of one machine: a listener that serves one client
// at a time and the connection both ends use. Every wait is bounded and, where a caller gives
// a cancel test, polled so that the caller can stop it. Sockets are non-blocking and
// close-on-exec; writing to a closed peer reports EPIPE rather than raising SIGPIPE. Each
// object has one owner thread.

// Asked between polls while waiting; true stops the wait with ECANCELED.
using CancelTest = std::function<bool()>;

// How long an operation may wait in all, and how often it asks `cancel` (if set) meanwhile.
struct WaitLimits {
  std::chrono::milliseconds timeout;
  std::chrono::milliseconds pollInterval;
  CancelTest cancel;
};

// The process at the other end, as the kernel recorded it when that end connected or listened.
struct PeerCredentials {
  pid_t pid = 0;  // 0 when the peer is outside this process's pid namespace
  uid_t uid = 0;
};

// One connected stream socket; closed on destruction.
class LocalConnection {
 public:
  LocalConnection() = default;
  ~LocalConnection();
  LocalConnection(LocalConnection&& other) noexcept;
  LocalConnection& operator=(LocalConnection&& other) noexcept;
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // The peer's credentials (SO_PEERCRED). 0 or the errno.
  [[nodiscard]] int GetPeerCredentials(PeerCredentials& credentials) const;

  // Reads one message: everything the peer sends until it closes its end. At most
  // `longest` + 1 bytes are read, so memory stays bounded. 0 when the peer closed (the whole
  // message is in `message`); EMSGSIZE when it sent more than `longest` bytes; ETIMEDOUT or
  // ECANCELED when the wait ended first; else the errno. On failure `message` holds what was
  // read so far.
  [[nodiscard]] int ReadMessage(std::string& message, std::size_t longest, const WaitLimits& limits);

  // Writes all of `data`, waiting for buffer room within the limits. 0, ETIMEDOUT, ECANCELED
  // or the errno (EPIPE when the peer has gone).
  [[nodiscard]] int WriteAll(std::string_view data, const WaitLimits& limits);

 private:
  friend class LocalListener;
  friend int ConnectLocal(const std::string&, std::chrono::milliseconds, std::chrono::milliseconds, LocalConnection&);
  explicit LocalConnection(int fd) : fd_(fd) {}
  void Close();

  int fd_ = -1;
};

// Connects to the listener at `path`. While there is none (ENOENT, ECONNREFUSED) or it is busy
// (EAGAIN), tries again every `retryInterval` until `retryLimit` has passed since the first
// attempt. 0 with `connection` set, else the errno of the last attempt.
[[nodiscard]] int ConnectLocal(const std::string& path, std::chrono::milliseconds retryInterval,
                               std::chrono::milliseconds retryLimit, LocalConnection& connection);

// A listening socket bound to a path, with a backlog of one: one client is served while at
// most one more waits; others find it busy. Closing removes the socket file.
class LocalListener {
 public:
  LocalListener() = default;
  ~LocalListener();
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;

  // Binds to `path` and listens. A socket file already at `path` is left by a process that
  // ended without closing; it is removed and replaced only when `mayReplaceStale` (the caller
  // holds the lock that makes it the only listener). 0, or the errno (EADDRINUSE when the
  // path is taken, ENAMETOOLONG when it does not fit a socket address).
  [[nodiscard]] int Listen(const std::string& path, bool mayReplaceStale);
  bool IsListening() const { return fd_ >= 0; }

  // Waits for the next client within the limits. 0 with `connection` set, ETIMEDOUT,
  // ECANCELED, or the errno.
  [[nodiscard]] int Accept(LocalConnection& connection, const WaitLimits& limits);

  // Stops listening and removes the socket file; nothing when not listening.
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace velmor::os
