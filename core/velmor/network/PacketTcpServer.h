#pragma once

#include <atomic>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

namespace velmor::network {

// The IPv4 address and port of one connection.
struct ClientAddress {
  std::uint32_t ipv4 = 0;  // host byte order
  std::uint16_t port = 0;

  auto operator<=>(const ClientAddress&) const = default;
};

// One connection: a serial number that no other connection of the server's life shares, and
// the peer's address. The serial keeps a late report about a closed connection from being
// taken for a new one that reuses its address.
struct ConnectionId {
  std::uint64_t serial = 0;
  ClientAddress address;

  auto operator<=>(const ConnectionId&) const = default;
};

// A TCP listener on 127.0.0.1 whose messages travel as frames of a 32-bit big-endian length and
// a payload.
//
// One network thread drives it through Poll: Poll waits on the sockets and a wake-up event,
// then accepts, reads and writes, and hands every event (new connection, received frame, lost
// connection) to a handler at once and in the order it happened. Other threads only queue
// frames (Send) and close connections; they take the lock only to move bytes into a
// connection's queue, never while the network thread copies to or from a socket.
//
// Until the handler admits a connection (Admit), the connection is a stranger: its frames may
// be only a few bytes long, and it is closed when it has not been admitted in time, so that
// silent peers cannot hold the slots for good.
class PacketTcpServer {
 public:
  // Told of what happens on the network thread, inside Poll, without the server's lock held.
  // It may call Send, Admit and CloseConnection, but must not Poll, Stop or destroy the server.
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void OnConnected(const ConnectionId& connection) = 0;
    // The payload is valid during the call only; empty frames are not handed out. After the
    // connection is closed, nothing more that it sent is handed out.
    virtual void OnPacket(const ConnectionId& sender, std::string_view payload) = 0;
    // The connection is gone: the other side closed it, it failed, it sent an oversized frame,
    // it was not admitted in time, it did not read what was sent, or it was closed here.
    virtual void OnLost(const ConnectionId& connection) = 0;
  };

  // A frame longer than this disconnects its sender: nothing sane is that large, and the
  // buffer for it would be allocated before the bytes arrive.
  static constexpr std::uint32_t kMaximumPayloadSize = 16u * 1024u * 1024u;
  // The same for a connection not yet admitted: an admission message is short, and a stranger
  // should cost no more than its connection.
  static constexpr std::uint32_t kMaximumStrangerPayloadSize = 4096;
  // Bytes queued for one connection and not yet written; a peer that far behind has stopped
  // reading, and is disconnected rather than buffered for without end. A single frame of any
  // size still fits when nothing else waits.
  static constexpr std::size_t kMaximumUnsentBytes = 32u * 1024u * 1024u;

  PacketTcpServer() = default;
  ~PacketTcpServer();
  PacketTcpServer(const PacketTcpServer&) = delete;
  PacketTcpServer& operator=(const PacketTcpServer&) = delete;

  // Listens on 127.0.0.1 (port 0 picks a free one) with the address reused, and accepts at most
  // `maximumConnections` connections at once; further ones are closed as soon as they arrive.
  // A connection not admitted within `admissionTimeout` is closed. False when the listener
  // could not be set up; does nothing but answer true when started. Not while Poll runs.
  bool Start(std::uint16_t port, std::uint16_t maximumConnections, std::chrono::milliseconds admissionTimeout);
  // Closes the listener and every connection and drops what has not been written; reports
  // nothing. Not while Poll runs.
  void Stop();
  bool IsStarted() const;
  // The port listened on; 0 while not started.
  std::uint16_t Port() const;

  // Network thread only, while started: waits until a socket is ready, Wake is called or
  // `timeout` has passed, then does one pass of work, handing every event to `handler`.
  // Closed connections are handled before new ones are accepted, so that a slot freed by a
  // peer that left is there for the next one.
  void Poll(std::chrono::milliseconds timeout, Handler& handler);
  // Any thread: ends the current (or next) wait of Poll.
  void Wake();

  // Any thread. Queues one frame whose payload is the pieces one after the other and wakes the
  // network thread to write it; ignored for a connection that is not open. A connection whose
  // unsent bytes would pass kMaximumUnsentBytes is closed instead (logged once, by the network
  // thread).
  void Send(std::initializer_list<std::string_view> pieces, const ConnectionId& to);
  // Any thread. Drops the connection without writing what is still queued for it; nothing it
  // sent is handed out any more, and the handler hears of the loss in the next pass.
  void CloseConnection(const ConnectionId& connection);
  // Network thread only: lifts the stranger limits from an open connection.
  void Admit(const ConnectionId& connection);

 private:
  using Clock = std::chrono::steady_clock;

  struct Connection {
    // Fixed while the connection is listed.
    int descriptor = -1;
    // Network thread only.
    Clock::time_point admissionDeadline;
    bool admitted = false;
    std::string input;    // bytes read and not yet taken as whole frames
    std::string writing;  // bytes taken from `queued` and being written
    std::size_t written = 0;
    // Under the lock.
    std::string queued;      // frames queued and not yet taken for writing
    std::size_t unsent = 0;  // `queued` and the unwritten rest of `writing`
    bool refusedWithUnsent = false;  // closed for passing kMaximumUnsentBytes; logged when dropped
    // Set under the lock; read by the network thread between frames.
    std::atomic<bool> closing = false;
  };
  using Connections = std::map<ConnectionId, Connection>;

  // With the lock held: stops reading and writing and has the network thread drop it.
  void MarkClosing(Connection& connection);
  // Builds the poll list under the lock; returns how many milliseconds the wait may last.
  int PrepareWait(std::chrono::milliseconds timeout);
  void ServeConnections(Handler& handler);
  // Each false when the connection is to be closed.
  bool Serve(const ConnectionId& id, Connection& connection, short events, Handler& handler);
  bool ReadFrom(const ConnectionId& id, Connection& connection, Handler& handler);
  bool TakeFrames(const ConnectionId& id, Connection& connection, Handler& handler);
  // True (logged for an admitted connection) when a frame of `size` bytes is over its limit.
  static bool IsOversized(const Connection& connection, std::uint32_t size);
  bool WriteTo(Connection& connection);
  void DropClosedAndLate(Handler& handler);
  void Accept(Handler& handler);
  void Drop(Connections::iterator position, Handler& handler);
  void CloseAll();

  mutable std::mutex mutex_;
  int listener_ = -1;
  int wakeEvent_ = -1;
  std::uint16_t port_ = 0;
  std::uint16_t maximumConnections_ = 0;
  std::chrono::milliseconds admissionTimeout_{0};
  std::uint64_t lastSerial_ = 0;
  // Changed by the network thread under the lock; other threads look up under the lock.
  Connections connections_;
  // Network thread only: the poll list of the current pass and whose descriptors it holds.
  std::vector<pollfd> watched_;
  std::vector<ConnectionId> watchedIds_;
};

}  // namespace velmor::network
