#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "velmor/network/LogRateLimit.h"
#include "velmor/network/PacketTcpServer.h"
#include "velmor/thread/CommandQueue.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::network {

// The network side of the automation server: a TCP server on 127.0.0.1 through which the
// user's own tools send data commands and receive the data tree's messages.
//
// A connection's first frame must be the greeting with the per-user token of
// AutomationToken.h; a connection that sends anything else, a wrong token, or nothing within
// kGreetingTimeout is closed and what it sent is dropped. Only greeted clients are served.
// The poll thread drives the TCP server and handles each frame as it arrives: texts of greeted
// clients wait in the bounded inbound queue for the main thread; texts pushed into the
// outbound queue go out at once to every greeted client. When the set of greeted clients
// changes, the listeners hear of it on the main thread through the command queue. Log lines
// that peers cause are rate-limited.
class RakNetServer : private PacketTcpServer::Handler {
 public:
  using Listener = std::function<void()>;

  static constexpr std::uint16_t kDefaultPort = 7786;
  static constexpr std::uint16_t kMaximumConnections = 10;
  // The longest wait of the poll thread; greeting time-outs are checked at least this often.
  static constexpr int kPollIntervalMilliseconds = 30;
  // A tool greets as soon as it has connected; a connection still silent after this long is
  // closed, so that silent peers cannot keep the real tools out for good.
  static constexpr std::chrono::milliseconds kGreetingTimeout{3000};
  // Room for two texts of the largest size: a client further ahead of the main thread than
  // this is flooding it, and is disconnected.
  static constexpr std::size_t kMaximumInboundBytes = 2 * std::size_t{PacketTcpServer::kMaximumPayloadSize};
  // Log lines caused by peers, per minute; further ones are left out with one warning.
  static constexpr std::size_t kPeerLogLinesPerMinute = 60;

  // `port` 0 listens on a free port (see Port).
  explicit RakNetServer(std::string name, std::uint16_t port = kDefaultPort);
  // Stops the poll thread and the listener; queued texts and notices are dropped.
  ~RakNetServer() override;
  RakNetServer(const RakNetServer&) = delete;
  RakNetServer& operator=(const RakNetServer&) = delete;

  // Loads or creates the token, starts listening and the poll thread. Failures are logged at
  // ERROR and leave the server idle: the program goes on without automation. Does nothing
  // once started.
  void Start();
  bool IsStarted() const;
  // The port listened on; 0 while not started.
  std::uint16_t Port() const;
  const std::string& GetName() const { return name_; }

  // Main thread only: run there, in the order of registration, when the command queue is
  // drained after a client joined, respectively left, the greeted clients.
  void AddConnectedListener(Listener listener);
  void AddDisconnectedListener(Listener listener);

  // Greeted clients, read under the client lock.
  std::size_t ClientCount();

  // Texts from greeted clients, for the main thread.
  thread::MessageQueue& GetInboundQueue() { return inbound_; }
  // Texts for the clients: each push sends it on the pushing thread.
  thread::MessageQueue& GetOutboundQueue() { return outbound_; }
  // The queue "RakNetServer" of connection notices, drained by the main-thread pump.
  thread::CommandQueue& GetCommandQueue() { return commandQueue_; }

 private:
  void Run();
  void OnConnected(const ConnectionId& connection) override;
  void OnPacket(const ConnectionId& sender, std::string_view payload) override;
  void OnLost(const ConnectionId& connection) override;
  void HandleGreeting(const ConnectionId& sender, std::string_view reader);
  void HandleText(const ConnectionId& sender, std::string_view reader);
  // Any other kind: the connection layer's message identifiers, or unknown ones.
  void HandleConnectionEvent(const ConnectionId& sender, unsigned char kind);
  // Closes a connection that broke the protocol; a greeted client leaves the set.
  void Refuse(const ConnectionId& sender);
  void RemoveClient(const ConnectionId& connection);
  bool IsClient(const ConnectionId& connection);
  // True when the connection was a greeted client.
  bool EraseClient(const ConnectionId& connection);
  void PushNotice(void (RakNetServer::*notice)());
  void NotifyConnected();
  void NotifyDisconnected();
  void SendText(const std::string& text);
  void FlushOutbound();

  std::string name_;
  std::uint16_t port_;
  std::string token_;
  PacketTcpServer tcp_;
  std::set<ConnectionId> clients_;
  std::mutex clientMutex_;
  thread::MessageQueue inbound_{kMaximumInboundBytes};
  thread::MessageQueue outbound_;
  // Poll thread only.
  LogRateLimit peerLog_{kPeerLogLinesPerMinute, std::chrono::minutes(1)};
  std::atomic<bool> running_{false};
  std::thread pollThread_;
  std::vector<Listener> connectedListeners_;
  std::vector<Listener> disconnectedListeners_;
  thread::CommandQueue commandQueue_;
};

}  // namespace velmor::network
