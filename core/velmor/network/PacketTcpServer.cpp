#include "velmor/network/PacketTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "velmor/logging/Log.h"
#include "velmor/network/BigEndian.h"

namespace velmor::network {

namespace {

// Bounds the time one connection can hold the lock in one pass of the network thread.
constexpr std::size_t kReadChunkSize = 64 * 1024;
constexpr int kReadChunksPerPass = 16;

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

}  // namespace

PacketTcpServer::~PacketTcpServer() { Stop(); }

bool PacketTcpServer::Start(std::uint16_t port, std::uint16_t maximumConnections) {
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
  stopping_ = false;
  thread_ = std::thread(&PacketTcpServer::RunLoop, this);
  return true;
}

void PacketTcpServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (listener_ < 0) return;
    stopping_ = true;
    Wake();
  }
  thread_.join();
  std::lock_guard lock(mutex_);
  CloseAll();
}

bool PacketTcpServer::IsStarted() const {
  std::lock_guard lock(mutex_);
  return listener_ >= 0;
}

std::uint16_t PacketTcpServer::Port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

std::optional<ClientAddress> PacketTcpServer::HasNewIncomingConnection() { return TakeFront(newConnections_); }

std::optional<ClientAddress> PacketTcpServer::HasLostConnection() { return TakeFront(lostConnections_); }

std::optional<Packet> PacketTcpServer::Receive() { return TakeFront(packets_); }

template <typename Report>
std::optional<Report> PacketTcpServer::TakeFront(std::deque<Report>& reports) {
  std::lock_guard lock(mutex_);
  if (reports.empty()) return std::nullopt;
  Report report = std::move(reports.front());
  reports.pop_front();
  return report;
}

void PacketTcpServer::Send(std::initializer_list<std::string_view> pieces, const ClientAddress& to) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  {
    std::lock_guard lock(mutex_);
    const auto position = connections_.find(to);
    if (position == connections_.end() || position->second.closing) return;
    std::string& output = position->second.output;
    AppendBigEndian32(output, static_cast<std::uint32_t>(size));
    for (const std::string_view piece : pieces) output.append(piece);
    Wake();
  }
}

void PacketTcpServer::CloseConnection(const ClientAddress& address) {
  {
    std::lock_guard lock(mutex_);
    const auto position = connections_.find(address);
    if (position == connections_.end() || position->second.closing) return;
    // The network thread closes the descriptor; until then nothing more is read from it.
    position->second.closing = true;
    ::shutdown(position->second.descriptor, SHUT_RDWR);
    Wake();
  }
}

bool PacketTcpServer::IsConnected(const ClientAddress& address) const {
  std::lock_guard lock(mutex_);
  const auto position = connections_.find(address);
  return position != connections_.end() && !position->second.closing;
}

void PacketTcpServer::RunLoop() {
  while (PollOnce()) {
  }
}

bool PacketTcpServer::PollOnce() {
  std::vector<pollfd> watched;
  std::vector<ClientAddress> addresses;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    watched.push_back({wakeEvent_, POLLIN, 0});
    watched.push_back({listener_, POLLIN, 0});
    for (const auto& [address, connection] : connections_) {
      const short events = connection.output.empty() ? POLLIN : POLLIN | POLLOUT;
      watched.push_back({connection.descriptor, events, 0});
      addresses.push_back(address);
    }
  }
  if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) return false;
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  if (watched[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto ignored = ::read(wakeEvent_, &count, sizeof(count));
  }
  if (watched[1].revents != 0) Accept();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const auto position = connections_.find(addresses[i]);
    const short events = watched[i + 2].revents;
    if (position == connections_.end()) continue;
    if (!Serve(position->first, position->second, events)) Drop(position);
  }
  // Closed by CloseConnection after the poll list was made.
  for (auto position = connections_.begin(); position != connections_.end();) {
    const auto next = std::next(position);
    if (position->second.closing) Drop(position);
    position = next;
  }
  return true;
}

void PacketTcpServer::Accept() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int descriptor =
        ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    const ClientAddress address{ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)};
    if (connections_.size() >= maximumConnections_ || connections_.count(address) != 0) {
      ::close(descriptor);
      continue;
    }
    connections_[address].descriptor = descriptor;
    newConnections_.push_back(address);
  }
}

bool PacketTcpServer::Serve(const ClientAddress& address, Connection& connection, short events) {
  if (connection.closing) return false;
  if ((events & (POLLIN | POLLHUP | POLLERR)) != 0 && !ReadFrom(address, connection)) return false;
  return (events & POLLOUT) == 0 || WriteTo(connection);
}

bool PacketTcpServer::ReadFrom(const ClientAddress& sender, Connection& connection) {
  char chunk[kReadChunkSize];
  for (int i = 0; i < kReadChunksPerPass; ++i) {
    const ssize_t count = ::read(connection.descriptor, chunk, sizeof(chunk));
    if (count == 0) return false;
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    connection.input.append(chunk, static_cast<std::size_t>(count));
    if (!TakeFrames(sender, connection)) return false;
  }
  return true;
}

bool PacketTcpServer::TakeFrames(const ClientAddress& sender, Connection& connection) {
  std::size_t offset = 0;
  bool keep = true;
  const std::string& input = connection.input;
  while (input.size() - offset >= 4) {
    const std::uint32_t size = ReadBigEndian32(input.data() + offset);
    if (size > kMaximumPayloadSize) {
      VELMOR_LOG_WARNING(Network) << "A client sent a message of " << size << " bytes, more than the limit of "
                                  << kMaximumPayloadSize << " bytes, and was disconnected.";
      keep = false;
      break;
    }
    if (input.size() - offset - 4 < size) break;
    // An empty frame carries no message identifier: nothing to deliver.
    if (size > 0) packets_.push_back({sender, input.substr(offset + 4, size)});
    offset += 4 + size;
  }
  connection.input.erase(0, offset);
  return keep;
}

bool PacketTcpServer::WriteTo(Connection& connection) {
  std::size_t written = 0;
  bool keep = true;
  while (written < connection.output.size()) {
    const ssize_t count = ::send(connection.descriptor, connection.output.data() + written,
                                 connection.output.size() - written, MSG_NOSIGNAL);
    if (count >= 0) {
      written += static_cast<std::size_t>(count);
    } else if (errno != EINTR) {
      keep = errno == EAGAIN || errno == EWOULDBLOCK;
      break;
    }
  }
  connection.output.erase(0, written);
  return keep;
}

void PacketTcpServer::Wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto ignored = ::write(wakeEvent_, &one, sizeof(one));
}

void PacketTcpServer::Drop(std::map<ClientAddress, Connection>::iterator position) {
  ::close(position->second.descriptor);
  lostConnections_.push_back(position->first);
  connections_.erase(position);
}

void PacketTcpServer::CloseAll() {
  for (auto& [address, connection] : connections_) ::close(connection.descriptor);
  connections_.clear();
  newConnections_.clear();
  lostConnections_.clear();
  packets_.clear();
  CloseDescriptor(listener_);
  CloseDescriptor(wakeEvent_);
  port_ = 0;
}

}  // namespace velmor::network
