#include "velmor/network/PacketTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>

#include "velmor/logging/Log.h"
#include "velmor/network/BigEndian.h"

namespace velmor::network {

namespace {

// Bound the time one connection takes of one pass, so that the others, a send and a stop are
// not kept waiting by a peer that sends without pause.
constexpr std::size_t kReadChunkSize = 64 * 1024;
constexpr int kReadChunksPerPass = 16;
// Bounds the connections taken (or refused) in one pass under a storm of connects.
constexpr int kAcceptsPerPass = 64;
// The wake-up event and the listener come first in the poll list.
constexpr std::size_t kFirstConnectionSlot = 2;

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// A listening, non-blocking socket on 127.0.0.1, or -1.
int OpenLoopbackListener(std::uint16_t port, int backlog) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  const int reuse = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener, backlog) != 0) {
    CloseDescriptor(listener);
  }
  return listener;
}

std::uint16_t LocalPort(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

void SignalEvent(int event) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto ignored = ::write(event, &one, sizeof(one));
}

}  // namespace

PacketTcpServer::~PacketTcpServer() { Stop(); }

bool PacketTcpServer::Start(std::uint16_t port, std::uint16_t maximumConnections,
                            std::chrono::milliseconds admissionTimeout) {
  std::lock_guard lock(mutex_);
  if (listener_ >= 0) return true;
  listener_ = OpenLoopbackListener(port, maximumConnections);
  wakeEvent_ = listener_ >= 0 ? ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
  port_ = wakeEvent_ >= 0 ? LocalPort(listener_) : 0;
  if (port_ == 0) {
    CloseDescriptor(listener_);
    CloseDescriptor(wakeEvent_);
    return false;
  }
  maximumConnections_ = maximumConnections;
  admissionTimeout_ = admissionTimeout;
  return true;
}

void PacketTcpServer::Stop() {
  std::lock_guard lock(mutex_);
  if (listener_ >= 0) CloseAll();
}

bool PacketTcpServer::IsStarted() const {
  std::lock_guard lock(mutex_);
  return listener_ >= 0;
}

std::uint16_t PacketTcpServer::Port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

void PacketTcpServer::Poll(std::chrono::milliseconds timeout, Handler& handler) {
  const int wait = PrepareWait(timeout);
  if (::poll(watched_.data(), watched_.size(), wait) < 0) return;  // interrupted: the caller polls again
  if (watched_[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto ignored = ::read(wakeEvent_, &count, sizeof(count));
  }
  ServeConnections(handler);
  DropClosedAndLate(handler);
  // The listener is polled before the connections, so a peer that connected after others had
  // left finds their closes among this pass's events, and handled by now.
  if (watched_[1].revents != 0) Accept(handler);
}

void PacketTcpServer::Wake() {
  std::lock_guard lock(mutex_);
  if (wakeEvent_ >= 0) SignalEvent(wakeEvent_);
}

void PacketTcpServer::Send(std::initializer_list<std::string_view> pieces, const ConnectionId& to) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  const std::size_t frameSize = 4 + size;
  std::lock_guard lock(mutex_);
  const auto position = connections_.find(to);
  if (position == connections_.end() || position->second.closing) return;
  Connection& connection = position->second;
  if (connection.unsent != 0 && connection.unsent + frameSize > kMaximumUnsentBytes) {
    connection.refusedWithUnsent = true;
    MarkClosing(connection);
    return;
  }
  AppendBigEndian32(connection.queued, static_cast<std::uint32_t>(size));
  for (const std::string_view piece : pieces) connection.queued.append(piece);
  connection.unsent += frameSize;
  SignalEvent(wakeEvent_);
}

void PacketTcpServer::CloseConnection(const ConnectionId& connection) {
  std::lock_guard lock(mutex_);
  const auto position = connections_.find(connection);
  if (position != connections_.end() && !position->second.closing) MarkClosing(position->second);
}

void PacketTcpServer::MarkClosing(Connection& connection) {
  // The network thread closes the descriptor; until then nothing more is read from it.
  connection.closing = true;
  ::shutdown(connection.descriptor, SHUT_RDWR);
  SignalEvent(wakeEvent_);
}

void PacketTcpServer::Admit(const ConnectionId& connection) {
  const auto position = connections_.find(connection);
  if (position != connections_.end()) position->second.admitted = true;
}

int PacketTcpServer::PrepareWait(std::chrono::milliseconds timeout) {
  const Clock::time_point now = Clock::now();
  Clock::time_point until = now + timeout;
  watched_.clear();
  watchedIds_.clear();
  std::lock_guard lock(mutex_);
  watched_.push_back({wakeEvent_, POLLIN, 0});
  watched_.push_back({listener_, POLLIN, 0});
  for (const auto& [id, connection] : connections_) {
    watched_.push_back({connection.descriptor, static_cast<short>(connection.unsent == 0 ? POLLIN : POLLIN | POLLOUT), 0});
    watchedIds_.push_back(id);
    if (!connection.admitted) until = std::min(until, connection.admissionDeadline);
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration::zero()));
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), INT_MAX));
}

void PacketTcpServer::ServeConnections(Handler& handler) {
  for (std::size_t i = 0; i < watchedIds_.size(); ++i) {
    const short events = watched_[kFirstConnectionSlot + i].revents;
    // Only this thread removes connections, and only in the steps of a pass that follow.
    const auto position = connections_.find(watchedIds_[i]);
    if (events == 0 || position == connections_.end()) continue;
    if (!Serve(position->first, position->second, events, handler)) Drop(position, handler);
  }
}

bool PacketTcpServer::Serve(const ConnectionId& id, Connection& connection, short events, Handler& handler) {
  if (connection.closing) return false;
  if ((events & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadFrom(id, connection, handler)) return false;
  return (events & POLLOUT) == 0 || WriteTo(connection);
}

bool PacketTcpServer::ReadFrom(const ConnectionId& id, Connection& connection, Handler& handler) {
  char chunk[kReadChunkSize];
  for (int i = 0; i < kReadChunksPerPass; ++i) {
    const ssize_t count = ::read(connection.descriptor, chunk, sizeof(chunk));
    if (count == 0) return false;
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    connection.input.append(chunk, static_cast<std::size_t>(count));
    if (!TakeFrames(id, connection, handler)) return false;
  }
  return true;
}

bool PacketTcpServer::TakeFrames(const ConnectionId& id, Connection& connection, Handler& handler) {
  std::size_t offset = 0;
  bool oversized = false;
  const std::string& input = connection.input;
  // Once the handler or another thread has closed the connection, the rest is dropped unread.
  while (!connection.closing && input.size() - offset >= 4) {
    const std::uint32_t size = ReadBigEndian32(input.data() + offset);
    oversized = IsOversized(connection, size);
    if (oversized || input.size() - offset - 4 < size) break;
    // An empty frame carries no message identifier: nothing to deliver.
    if (size > 0) handler.OnPacket(id, std::string_view(input).substr(offset + 4, size));
    offset += 4 + size;
  }
  connection.input.erase(0, offset);
  return !oversized && !connection.closing;
}

bool PacketTcpServer::IsOversized(const Connection& connection, std::uint32_t size) {
  // Read for every frame: the handler may have admitted the connection meanwhile.
  const std::uint32_t limit = connection.admitted ? kMaximumPayloadSize : kMaximumStrangerPayloadSize;
  if (size <= limit) return false;
  // A stranger learns nothing from us, and its closes are the handler's to report.
  if (connection.admitted) {
    VELMOR_LOG_WARNING(Network) << "A client sent a message of " << size << " bytes, more than the limit of " << limit
                                << " bytes, and was disconnected.";
  }
  return true;
}

bool PacketTcpServer::WriteTo(Connection& connection) {
  for (;;) {
    if (connection.written == connection.writing.size()) {
      connection.writing.clear();
      connection.written = 0;
      std::lock_guard lock(mutex_);
      if (connection.queued.empty()) return true;
      connection.writing.swap(connection.queued);
    }
    const ssize_t count = ::send(connection.descriptor, connection.writing.data() + connection.written,
                                 connection.writing.size() - connection.written, MSG_NOSIGNAL);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    connection.written += static_cast<std::size_t>(count);
    std::lock_guard lock(mutex_);
    connection.unsent -= static_cast<std::size_t>(count);
  }
}

void PacketTcpServer::DropClosedAndLate(Handler& handler) {
  const Clock::time_point now = Clock::now();
  for (auto position = connections_.begin(); position != connections_.end();) {
    const auto next = std::next(position);
    const Connection& connection = position->second;
    if (connection.closing || (!connection.admitted && now >= connection.admissionDeadline)) Drop(position, handler);
    position = next;
  }
}

void PacketTcpServer::Accept(Handler& handler) {
  for (int i = 0; i < kAcceptsPerPass; ++i) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int descriptor =
        ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (connections_.size() >= maximumConnections_) {
      ::close(descriptor);
      continue;
    }
    const ConnectionId id{++lastSerial_, {ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)}};
    {
      std::lock_guard lock(mutex_);
      Connection& connection = connections_[id];
      connection.descriptor = descriptor;
      connection.admissionDeadline = Clock::now() + admissionTimeout_;
    }
    handler.OnConnected(id);
  }
}

void PacketTcpServer::Drop(Connections::iterator position, Handler& handler) {
  const ConnectionId id = position->first;
  int descriptor = position->second.descriptor;
  std::size_t unsent = 0;
  {
    // Unlisted before it is closed, so no other thread shuts down a number the system reuses.
    std::lock_guard lock(mutex_);
    if (position->second.refusedWithUnsent) unsent = position->second.unsent;
    connections_.erase(position);
  }
  CloseDescriptor(descriptor);
  if (unsent != 0) {
    VELMOR_LOG_WARNING(Network) << "A client did not read what was sent to it and was disconnected with " << unsent
                                << " bytes unsent.";
  }
  handler.OnLost(id);
}

void PacketTcpServer::CloseAll() {
  for (auto& [id, connection] : connections_) ::close(connection.descriptor);
  connections_.clear();
  CloseDescriptor(listener_);
  CloseDescriptor(wakeEvent_);
  port_ = 0;
}

}  // namespace velmor::network
