#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "velmor/network/PacketTcpServer.h"
#include "velmor/thread/CommandQueue.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::network {

// The network side of the automation server: a TCP server on 127.0.0.1 through which the
// user's own tools send data commands and receive the data tree's messages. A client greets
// with the per-user token of AutomationToken.h; only greeted clients are served. Texts that
// clients send wait in the inbound queue for the main thread; texts pushed into the outbound
// queue go out at once to every greeted client. Connection notices reach the listeners on the
// main thread through the command queue.
class RakNetServer {
 public:
  using Listener = std::function<void()>;

  static constexpr std::uint16_t kDefaultPort = 7786;
  static constexpr std::uint16_t kMaximumConnections = 10;
  // Between two passes of the poll thread.
  static constexpr int kPollIntervalMilliseconds = 30;

  // `port` 0 listens on a free port (see Port).
  explicit RakNetServer(std::string name, std::uint16_t port = kDefaultPort);
  // Stops the poll thread and the listener; queued texts and notices are dropped.
  ~RakNetServer();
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
  // drained after a greeting or after a greeted client is gone.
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
  void PollOnce();
  void HandlePacket(const Packet& packet);
  void HandleGreeting(const ClientAddress& sender, std::string_view reader);
  void HandleText(const ClientAddress& sender, std::string_view reader);
  void RemoveClient(const ClientAddress& address);
  // True when the address was a greeted client.
  bool EraseClient(const ClientAddress& address);
  void PushNotice(void (RakNetServer::*notice)());
  void NotifyConnected();
  void NotifyDisconnected();
  void SendText(const std::string& text);
  void FlushOutbound();

  std::string name_;
  std::uint16_t port_;
  std::string token_;
  PacketTcpServer tcp_;
  std::set<ClientAddress> clients_;
  std::mutex clientMutex_;
  thread::MessageQueue inbound_;
  thread::MessageQueue outbound_;
  std::atomic<bool> running_{false};
  std::thread pollThread_;
  std::vector<Listener> connectedListeners_;
  std::vector<Listener> disconnectedListeners_;
  thread::CommandQueue commandQueue_;
};

}  // namespace velmor::network
