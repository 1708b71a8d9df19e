#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace velmor::network {

// The IPv4 address and port of one connection.
struct ClientAddress {
  std::uint32_t ipv4 = 0;  // host byte order
  std::uint16_t port = 0;

  auto operator<=>(const ClientAddress&) const = default;
};

// One received message: the payload of one frame and the connection it came from.
struct Packet {
  ClientAddress sender;
  std::string payload;
};

// A TCP listener on 127.0.0.1 whose messages travel as frames of a 32-bit big-endian length and
// a payload. A thread of its own accepts, reads and writes; callers take its reports (one new
// connection, one lost connection, any number of received messages) whenever they like and send
// from any thread without blocking: sends are buffered and written by that thread.
class PacketTcpServer {
 public:
  // A frame longer than this disconnects its sender: nothing sane is that large, and the
  // buffer for it would be allocated before the bytes arrive.
  static constexpr std::uint32_t kMaximumPayloadSize = 16u * 1024u * 1024u;

  PacketTcpServer() = default;
  ~PacketTcpServer();
  PacketTcpServer(const PacketTcpServer&) = delete;
  PacketTcpServer& operator=(const PacketTcpServer&) = delete;

  // Listens on 127.0.0.1 (port 0 picks a free one) with the address reused, and accepts at most
  // `maximumConnections` connections at once; further ones are closed as soon as they arrive.
  // False when the listener could not be set up; does nothing but answer true when started.
  bool Start(std::uint16_t port, std::uint16_t maximumConnections);
  // Closes the listener and every connection and drops what has not been taken or written.
  void Stop();
  bool IsStarted() const;
  // The port listened on; 0 while not started.
  std::uint16_t Port() const;

  std::optional<ClientAddress> HasNewIncomingConnection();
  // Connections that the other side closed, that failed, that sent an oversized frame or that
  // were closed by CloseConnection.
  std::optional<ClientAddress> HasLostConnection();
  std::optional<Packet> Receive();

  // Queues one frame whose payload is the pieces one after the other; ignored for an address
  // that has no open connection.
  void Send(std::initializer_list<std::string_view> pieces, const ClientAddress& to);
  // Drops the connection without writing what is still buffered for it.
  void CloseConnection(const ClientAddress& address);
  bool IsConnected(const ClientAddress& address) const;

 private:
  struct Connection {
    int descriptor = -1;
    std::string input;   // bytes read and not yet taken as whole frames
    std::string output;  // frames queued and not yet written
    bool closing = false;
  };

  template <typename Report>
  std::optional<Report> TakeFront(std::deque<Report>& reports);
  void RunLoop();
  bool PollOnce();
  void Accept();
  // Each false when the connection is to be closed.
  bool Serve(const ClientAddress& address, Connection& connection, short events);
  bool ReadFrom(const ClientAddress& sender, Connection& connection);
  bool TakeFrames(const ClientAddress& sender, Connection& connection);
  bool WriteTo(Connection& connection);
  // With the lock held: ends the network thread's current wait.
  void Wake() const;
  void Drop(std::map<ClientAddress, Connection>::iterator position);
  void CloseAll();

  mutable std::mutex mutex_;
  int listener_ = -1;
  int wakeEvent_ = -1;
  std::uint16_t port_ = 0;
  std::uint16_t maximumConnections_ = 0;
  bool stopping_ = false;
  std::map<ClientAddress, Connection> connections_;
  std::deque<ClientAddress> newConnections_;
  std::deque<ClientAddress> lostConnections_;
  std::deque<Packet> packets_;
  std::thread thread_;
};

}  // namespace velmor::network
