#include "velmor/network/PacketTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AutomationTestClient.h"
#include "LoopbackSocket.h"
#include "support/WaitUntil.h"

namespace velmor::network {
namespace {

using fixture::AutomationTestClient;
using Outcome = AutomationTestClient::Outcome;

enum class Kind { Connected, Packet, Lost };

struct Event {
  Kind kind;
  ConnectionId connection;
  std::string payload;

  bool operator==(const Event&) const = default;
};

// Records what the server reports; a test may add its own step for received frames.
class Recorder : public PacketTcpServer::Handler {
 public:
  std::vector<Event> events;
  std::function<void(const ConnectionId&)> onPacket;

  void OnConnected(const ConnectionId& connection) override { events.push_back({Kind::Connected, connection, {}}); }
  void OnPacket(const ConnectionId& sender, std::string_view payload) override {
    events.push_back({Kind::Packet, sender, std::string(payload)});
    if (onPacket) onPacket(sender);
  }
  void OnLost(const ConnectionId& connection) override { events.push_back({Kind::Lost, connection, {}}); }
};

// A client socket bound to a chosen local port (0: any), connected to the server; -1 on failure.
int ConnectFromPort(std::uint16_t serverPort, std::uint16_t localPort) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(localPort);
  sockaddr_in server = local;
  server.sin_port = htons(serverPort);
  if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
      ::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
      ::connect(descriptor, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Closes with a reset, so that the port is free again at once.
void Reset(int descriptor) {
  const linger abort{1, 0};
  ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
  ::close(descriptor);
}

class PacketTcpServerTest : public ::testing::Test {
 protected:
  static constexpr std::uint16_t kSlots = 3;

  void SetUp() override { ASSERT_TRUE(server_.Start(0, kSlots, AdmissionTimeout())); }
  virtual std::chrono::milliseconds AdmissionTimeout() const { return std::chrono::minutes(1); }

  // Runs passes of the network thread's work, here on the test's thread, until the condition holds.
  bool PollUntil(const std::function<bool()>& condition) {
    return testing::WaitUntil([&] {
      server_.Poll(std::chrono::milliseconds(0), recorder_);
      return condition();
    });
  }

  bool HasEvents(std::size_t count) {
    return PollUntil([&] { return recorder_.events.size() >= count; });
  }

  // The client's next frame, while another thread runs the server's passes.
  Outcome ReceiveWhilePolling(AutomationTestClient& client, std::string& payload) {
    std::atomic<bool> done = false;
    std::thread poller([&] { PollUntil([&] { return done.load(); }); });
    const Outcome outcome = client.Receive(payload);
    done = true;
    poller.join();
    return outcome;
  }

  PacketTcpServer server_;
  Recorder recorder_;
};

TEST_F(PacketTcpServerTest, ConnectionThatReusesAnAddressIsANewOneAndHearsOnlyWhatIsSentToIt) {
  const int first = ConnectFromPort(server_.Port(), 0);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(HasEvents(1));
  const ConnectionId old = recorder_.events[0].connection;

  // The first leaves and the second takes its port before the server's next pass.
  Reset(first);
  const int socket = ConnectFromPort(server_.Port(), old.address.port);
  ASSERT_GE(socket, 0);
  AutomationTestClient second = AutomationTestClient::FromSocket(socket);
  ASSERT_TRUE(second.SendFrame("hello"));
  ASSERT_TRUE(HasEvents(4));
  const ConnectionId fresh = recorder_.events[2].connection;
  EXPECT_EQ(fresh.address, old.address);
  EXPECT_NE(fresh.serial, old.serial);
  EXPECT_EQ(recorder_.events, (std::vector<Event>{{Kind::Connected, old, {}},
                                                  {Kind::Lost, old, {}},
                                                  {Kind::Connected, fresh, {}},
                                                  {Kind::Packet, fresh, "hello"}}));

  server_.Send({"stale"}, old);
  server_.Send({"fre", "sh"}, fresh);
  std::string payload;
  EXPECT_EQ(ReceiveWhilePolling(second, payload), Outcome::Frame);
  EXPECT_EQ(payload, "fresh");
}

TEST_F(PacketTcpServerTest, ClosesAreHandledBeforeNewConnectionsAreAccepted) {
  std::vector<int> clients;
  for (int i = 0; i < kSlots; ++i) clients.push_back(fixture::ConnectToLoopback(server_.Port()));
  ASSERT_TRUE(HasEvents(kSlots));
  for (const int client : clients) ::close(client);
  // Connects before the server has had a pass to see the others leave.
  AutomationTestClient next(server_.Port());
  ASSERT_TRUE(HasEvents(2 * kSlots + 1));
  const Event& accepted = recorder_.events.back();
  ASSERT_EQ(accepted.kind, Kind::Connected);

  server_.Send({"welcome"}, accepted.connection);
  std::string payload;
  EXPECT_EQ(ReceiveWhilePolling(next, payload), Outcome::Frame);
  EXPECT_EQ(payload, "welcome");
}

TEST_F(PacketTcpServerTest, HandlerRunsWithoutTheLockSoOtherThreadsSendMeanwhile) {
  AutomationTestClient client(server_.Port());
  ASSERT_TRUE(HasEvents(1));
  std::thread sender;
  std::atomic<bool> sent = false;
  bool sentDuringTheCall = false;
  recorder_.onPacket = [&](const ConnectionId& from) {
    sender = std::thread([&, from] {
      server_.Send({"reply"}, from);
      sent = true;
    });
    sentDuringTheCall = testing::WaitUntil([&] { return sent.load(); }, std::chrono::seconds(10));
  };
  ASSERT_TRUE(client.SendFrame("ping"));
  ASSERT_TRUE(HasEvents(2));
  sender.join();
  EXPECT_TRUE(sentDuringTheCall);
  std::string payload;
  EXPECT_EQ(ReceiveWhilePolling(client, payload), Outcome::Frame);
  EXPECT_EQ(payload, "reply");
}

TEST_F(PacketTcpServerTest, StrangerIsLimitedToShortFramesUntilAdmitted) {
  AutomationTestClient stranger(server_.Port());
  AutomationTestClient admitted(server_.Port());
  ASSERT_TRUE(HasEvents(2));
  const ConnectionId strangerId = recorder_.events[0].connection;
  const ConnectionId admittedId = recorder_.events[1].connection;
  server_.Admit(admittedId);

  const std::string beyond(PacketTcpServer::kMaximumStrangerPayloadSize + 1, 's');
  ASSERT_TRUE(admitted.SendFrame(beyond));
  ASSERT_TRUE(HasEvents(3));
  ASSERT_TRUE(stranger.SendFrame(beyond));
  ASSERT_TRUE(HasEvents(4));
  EXPECT_EQ(recorder_.events[2], (Event{Kind::Packet, admittedId, beyond}));
  EXPECT_EQ(recorder_.events[3], (Event{Kind::Lost, strangerId, {}}));
  std::string payload;
  EXPECT_EQ(stranger.Receive(payload), Outcome::Closed);
}

class PacketTcpServerAdmissionTest : public PacketTcpServerTest {
 protected:
  std::chrono::milliseconds AdmissionTimeout() const override { return std::chrono::milliseconds(200); }
};

TEST_F(PacketTcpServerAdmissionTest, ConnectionNotAdmittedInTimeIsClosed) {
  AutomationTestClient silent(server_.Port());
  AutomationTestClient admitted(server_.Port());
  ASSERT_TRUE(HasEvents(2));
  server_.Admit(recorder_.events[1].connection);
  ASSERT_TRUE(HasEvents(3));
  EXPECT_EQ(recorder_.events[2], (Event{Kind::Lost, recorder_.events[0].connection, {}}));
  std::string payload;
  EXPECT_EQ(silent.Receive(payload), Outcome::Closed);

  server_.Send({"still open"}, recorder_.events[1].connection);
  EXPECT_EQ(ReceiveWhilePolling(admitted, payload), Outcome::Frame);
  EXPECT_EQ(payload, "still open");
  EXPECT_EQ(recorder_.events.size(), 3u);
}

}  // namespace
}  // namespace velmor::network
