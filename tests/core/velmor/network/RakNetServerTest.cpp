#include "velmor/network/RakNetServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AutomationTestClient.h"
#include "LoopbackSocket.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/network/AutomationToken.h"
#include "velmor/network/BigEndian.h"

namespace velmor::network {
namespace {

using fixture::AutomationTestClient;
using fixture::TextPayload;
using logging::Severity;
using Outcome = AutomationTestClient::Outcome;
namespace channel = logging::channel;

class RakNetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<RakNetServer>("Server", 0);
    server_->AddConnectedListener([this] { connectedCounts_.push_back(server_->ClientCount()); });
    server_->AddDisconnectedListener([this] { disconnectedCounts_.push_back(server_->ClientCount()); });
    server_->Start();
    ASSERT_TRUE(server_->IsStarted());
    token_ = ReadAutomationToken(AutomationTokenPath()).value_or("");
    ASSERT_EQ(token_.size(), kAutomationTokenLength);
  }

  // Runs the main thread's part, as the pump does on every tick, until the condition holds.
  bool PumpUntil(const std::function<bool()>& condition) {
    return testing::WaitUntil([&] {
      server_->GetCommandQueue().Process();
      server_->GetInboundQueue().Process([this](const std::string& text) { inbound_.push_back(text); });
      return condition();
    });
  }

  bool LogContains(Severity severity, const std::string& message) const {
    return log_.Contains(channel::Network, severity, message);
  }

  std::unique_ptr<AutomationTestClient> Connect() {
    return std::make_unique<AutomationTestClient>(server_->Port());
  }

  // A client that has greeted and been counted.
  std::unique_ptr<AutomationTestClient> Greeted() {
    auto client = Connect();
    const std::size_t before = server_->ClientCount();
    EXPECT_TRUE(client->SendGreeting(token_));
    EXPECT_TRUE(PumpUntil([&] { return server_->ClientCount() == before + 1; }));
    return client;
  }

  testing::LogCapture log_;
  std::unique_ptr<RakNetServer> server_;
  std::string token_;
  std::vector<std::string> inbound_;
  std::vector<std::size_t> connectedCounts_;
  std::vector<std::size_t> disconnectedCounts_;
};

TEST_F(RakNetServerTest, GreetedClientSendsTextsToTheInboundQueueAndReceivesOutgoingTexts) {
  auto client = Connect();
  ASSERT_TRUE(client->Connected());
  // An empty text is not queued.
  ASSERT_TRUE(client->SendGreeting(token_));
  ASSERT_TRUE(client->SendText(""));
  ASSERT_TRUE(client->SendText("{\"command\":\"SetData\"}"));
  ASSERT_TRUE(PumpUntil([&] { return !inbound_.empty(); }));
  EXPECT_EQ(inbound_, std::vector<std::string>{"{\"command\":\"SetData\"}"});
  EXPECT_EQ(server_->ClientCount(), 1u);

  const std::vector<std::string> outgoing = {"{\"command\":\"DidSetData\",\"text\":\"K\xC3\xB6nig\"}", "second"};
  for (const std::string& text : outgoing) server_->GetOutboundQueue().Push(text);
  for (const std::string& text : outgoing) {
    std::string payload;
    ASSERT_EQ(client->Receive(payload), Outcome::Frame);
    EXPECT_EQ(payload, TextPayload(136, text));
  }
}

TEST_F(RakNetServerTest, ListenersRunWhenTheCommandQueueIsDrainedAndSeeTheClientCount) {
  auto first = Connect();
  ASSERT_TRUE(first->SendGreeting(token_));
  // The poll thread counts the client at once; the listeners wait for the main thread.
  ASSERT_TRUE(testing::WaitUntil([&] { return server_->ClientCount() != 0; }));
  ASSERT_EQ(server_->ClientCount(), 1u);
  EXPECT_TRUE(connectedCounts_.empty());
  ASSERT_TRUE(PumpUntil([&] { return connectedCounts_.size() == 1; }));
  EXPECT_EQ(connectedCounts_, std::vector<std::size_t>{1});

  auto second = Greeted();
  ASSERT_TRUE(PumpUntil([&] { return connectedCounts_.size() == 2; }));
  EXPECT_EQ(connectedCounts_, (std::vector<std::size_t>{1, 2}));
  // Greeting again changes nothing, so nobody is told.
  ASSERT_TRUE(second->SendGreeting(token_));
  ASSERT_TRUE(second->SendText("after"));
  ASSERT_TRUE(PumpUntil([&] { return !inbound_.empty(); }));
  EXPECT_EQ(connectedCounts_, (std::vector<std::size_t>{1, 2}));

  first->Close();
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 1; }));
  EXPECT_EQ(disconnectedCounts_, std::vector<std::size_t>{1});
  second->Close();
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 2; }));
  EXPECT_EQ(disconnectedCounts_, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(server_->ClientCount(), 0u);
}

TEST_F(RakNetServerTest, ConnectionWithoutTheRightGreetingFirstGetsNothingAndIsDisconnected) {
  auto greeted = Greeted();
  auto intruder = Connect();
  std::string wrong = token_;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  const std::vector<std::string> firstPayloads = {
      TextPayload(135, wrong),
      TextPayload(135, "Hello, server"),
      TextPayload(135, ""),
      std::string("\x87\0\0", 3),                               // too short for the token's length
      TextPayload(135, token_ + std::string(4096, ' ')),         // longer than any greeting
      TextPayload(136, "{\"command\":\"Quit\"}"),               // a text before the greeting
      std::string("\x15"),                                      // a connection event before it
  };
  for (const std::string& first : firstPayloads) {
    SCOPED_TRACE(::testing::PrintToString(first.substr(0, 80)));
    auto impostor = Connect();
    // What follows the first frame is dropped unread, the right greeting too.
    impostor->SendFrame(first);
    impostor->SendGreeting(token_);
    impostor->SendText("{\"command\":\"Quit\"}");
    std::string payload;
    EXPECT_EQ(impostor->Receive(payload), Outcome::Closed);
    EXPECT_TRUE(payload.empty());
  }
  EXPECT_TRUE(LogContains(Severity::Info, "Received invalid handshake message"));

  // A connection that has not greeted is not sent anything either.
  server_->GetOutboundQueue().Push("to the greeted only");
  std::string payload;
  ASSERT_EQ(greeted->Receive(payload), Outcome::Frame);
  EXPECT_EQ(payload, TextPayload(136, "to the greeted only"));
  ASSERT_TRUE(intruder->SendGreeting(token_));
  ASSERT_TRUE(PumpUntil([&] { return server_->ClientCount() == 2; }));
  server_->GetOutboundQueue().Push("to both");
  ASSERT_EQ(intruder->Receive(payload), Outcome::Frame);
  EXPECT_EQ(payload, TextPayload(136, "to both"));

  // Only the two real greetings were told to the listeners.
  ASSERT_TRUE(PumpUntil([&] { return connectedCounts_.size() == 2; }));
  EXPECT_EQ(connectedCounts_, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(inbound_.empty());
}

TEST_F(RakNetServerTest, GreetedClientThatSendsAWrongGreetingIsRemoved) {
  auto client = Greeted();
  ASSERT_TRUE(client->SendGreeting("not the token"));
  std::string payload;
  EXPECT_EQ(client->Receive(payload), Outcome::Closed);
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 1; }));
  EXPECT_EQ(disconnectedCounts_, std::vector<std::size_t>{0});
}

TEST_F(RakNetServerTest, PacketLargerThanTheLimitDisconnectsItsClient) {
  auto client = Greeted();
  // The largest frame still passes.
  const std::string largest(PacketTcpServer::kMaximumPayloadSize - 5, 'x');
  ASSERT_TRUE(client->SendText(largest));
  ASSERT_TRUE(PumpUntil([&] { return inbound_.size() == 1; }));
  EXPECT_EQ(inbound_.front().size(), largest.size());

  // One byte more: only its length field is needed.
  std::string tooLarge;
  AppendBigEndian32(tooLarge, PacketTcpServer::kMaximumPayloadSize + 1);
  ASSERT_TRUE(client->SendRaw(tooLarge));
  std::string payload;
  EXPECT_EQ(client->Receive(payload), Outcome::Closed);
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 1; }));
  EXPECT_EQ(server_->ClientCount(), 0u);
  EXPECT_EQ(log_.Messages(channel::Network, Severity::Warning).size(), 1u);
}

TEST_F(RakNetServerTest, MalformedPayloadsAreReportedAndDropped) {
  struct Case {
    std::string payload;
    Severity severity;
    std::string message;
  };
  const std::vector<Case> cases = {
      {std::string("\x88\0\0\0\x64" "0123456789", 15), Severity::Warning,
       "Failed to read text from the bitstream."},
      {std::string("\x88\0\0", 3), Severity::Warning, "Failed to read length of the string."},
      {std::string("\x07"), Severity::Info, "Message with identifier 7 has arrived."},
      {std::string("\x21"), Severity::Info, "Another client has connected."},
  };
  auto client = Greeted();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    ASSERT_TRUE(client->SendFrame(test.payload));
    EXPECT_TRUE(PumpUntil([&] { return LogContains(test.severity, test.message); }));
  }
  // An empty frame is skipped; the connection goes on.
  ASSERT_TRUE(client->SendFrame(""));
  ASSERT_TRUE(client->SendText("after"));
  ASSERT_TRUE(PumpUntil([&] { return !inbound_.empty(); }));
  EXPECT_EQ(inbound_, std::vector<std::string>{"after"});
}

TEST_F(RakNetServerTest, LostConnectionOfAClientThatNeverGreetedIsWarnedAbout) {
  auto client = Connect();
  ASSERT_TRUE(PumpUntil([&] { return LogContains(Severity::Info, "A connection is incoming."); }));
  client->Close();
  EXPECT_TRUE(PumpUntil([&] { return LogContains(Severity::Warning, "The client is already disconnected!"); }));
  EXPECT_TRUE(disconnectedCounts_.empty());
}

TEST_F(RakNetServerTest, ClientThatGreetsAndLeavesAtOnceIsNotKept) {
  for (int round = 0; round < 5; ++round) {
    auto client = Connect();
    ASSERT_TRUE(client->SendGreeting(token_));
    client->Close();
    const std::size_t incoming = static_cast<std::size_t>(round) + 1;
    ASSERT_TRUE(PumpUntil([&] {
      const auto lines = log_.Messages(channel::Network, Severity::Info);
      return connectedCounts_.size() == incoming &&
             static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "A client has disconnected.")) ==
                 incoming &&
             server_->ClientCount() == 0;
    }));
  }
}

TEST_F(RakNetServerTest, EleventhClientIsRefusedUntilSilentConnectionsTimeOut) {
  std::vector<std::unique_ptr<AutomationTestClient>> clients;
  for (int i = 0; i < RakNetServer::kMaximumConnections; ++i) clients.push_back(Connect());
  ASSERT_TRUE(PumpUntil([&] {
    const auto lines = log_.Messages(channel::Network, Severity::Info);
    return std::count(lines.begin(), lines.end(), "A connection is incoming.") == RakNetServer::kMaximumConnections;
  }));
  auto refused = Connect();
  std::string payload;
  EXPECT_EQ(refused->Receive(payload), Outcome::Closed);

  // The ten are served.
  ASSERT_TRUE(clients.back()->SendGreeting(token_));
  EXPECT_TRUE(PumpUntil([&] { return server_->ClientCount() == 1; }));

  // The nine that stay silent are closed in time, and the slots are free for the next tool.
  const auto patience = RakNetServer::kGreetingTimeout + std::chrono::seconds(10);
  for (int i = 0; i + 1 < RakNetServer::kMaximumConnections; ++i) {
    EXPECT_EQ(clients[i]->Receive(payload, patience), Outcome::Closed);
  }
  auto next = Greeted();
  EXPECT_EQ(server_->ClientCount(), 2u);
  server_->GetOutboundQueue().Push("to both");
  for (AutomationTestClient* client : {clients.back().get(), next.get()}) {
    ASSERT_EQ(client->Receive(payload), Outcome::Frame);
    EXPECT_EQ(payload, TextPayload(136, "to both"));
  }
}

TEST_F(RakNetServerTest, StrangersCauseNoNoticesAndALimitedLog) {
  auto greeted = Greeted();
  log_.Clear();
  std::string burst;
  for (int i = 0; i < 100; ++i) {
    for (const std::string& payload : {std::string("\x07"), TextPayload(136, "{}"), TextPayload(135, "wrong")}) {
      AppendBigEndian32(burst, static_cast<std::uint32_t>(payload.size()));
      burst += payload;
    }
  }
  for (int round = 0; round < 40; ++round) {
    std::vector<std::unique_ptr<AutomationTestClient>> strangers;
    for (int i = 0; i + 1 < RakNetServer::kMaximumConnections; ++i) {
      strangers.push_back(Connect());
      strangers.back()->SendRaw(burst);
    }
    for (const auto& stranger : strangers) {
      std::string payload;
      ASSERT_EQ(stranger->Receive(payload), Outcome::Closed);
    }
  }

  // The greeted client is served as before, and nobody else joined.
  server_->GetOutboundQueue().Push("still here");
  std::string payload;
  ASSERT_EQ(greeted->Receive(payload), Outcome::Frame);
  EXPECT_EQ(payload, TextPayload(136, "still here"));
  ASSERT_TRUE(greeted->SendText("done"));
  ASSERT_TRUE(PumpUntil([&] { return !inbound_.empty(); }));
  EXPECT_EQ(inbound_, std::vector<std::string>{"done"});
  EXPECT_EQ(connectedCounts_, std::vector<std::size_t>{1});
  EXPECT_TRUE(disconnectedCounts_.empty());
  // A minute's lines and the warning that more were left out.
  EXPECT_LE(log_.Messages(channel::Network).size(), RakNetServer::kPeerLogLinesPerMinute + 1);
  EXPECT_TRUE(LogContains(Severity::Warning, "Too many messages about network clients; further ones are left out for 60 s."));
}

TEST_F(RakNetServerTest, ClientThatOutrunsTheMainThreadIsDisconnected) {
  auto client = Greeted();
  // The main thread takes nothing from the inbound queue meanwhile.
  const std::string text(1 << 20, 't');
  for (std::size_t sent = 0; sent < 2 * RakNetServer::kMaximumInboundBytes && client->SendText(text);) {
    sent += text.size();
  }
  std::string payload;
  EXPECT_EQ(client->Receive(payload), Outcome::Closed);
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 1; }));
  EXPECT_FALSE(inbound_.empty());
  EXPECT_LE(inbound_.size() * (text.size() + thread::MessageQueue::kEntryBytes), RakNetServer::kMaximumInboundBytes);
  EXPECT_EQ(log_.Messages(channel::Network, Severity::Warning),
            std::vector<std::string>{"A client sent texts faster than they could be run and was disconnected."});
}

TEST_F(RakNetServerTest, ClientThatStopsReadingIsDisconnectedOnce) {
  auto client = Greeted();
  // Kernel buffers take a few megabytes before anything waits in the server.
  const std::string text(1 << 20, 'o');
  for (std::size_t pushed = 0; pushed < 2 * PacketTcpServer::kMaximumUnsentBytes && disconnectedCounts_.empty();) {
    server_->GetOutboundQueue().Push(text);
    server_->GetCommandQueue().Process();
    pushed += text.size();
  }
  ASSERT_TRUE(PumpUntil([&] { return disconnectedCounts_.size() == 1; }));
  EXPECT_EQ(server_->ClientCount(), 0u);
  const auto warnings = log_.Messages(channel::Network, Severity::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("A client did not read what was sent to it and was disconnected with ", 0), 0u);
}

TEST_F(RakNetServerTest, StopsPromptlyWhileAClientFloods) {
  auto client = Greeted();
  std::string burst;
  for (int i = 0; i < 10000; ++i) burst += std::string("\0\0\0\x01\x07", 5);
  std::atomic<bool> flooding = true;
  std::thread flood([&] {
    while (flooding && client->SendRaw(burst)) {
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return LogContains(Severity::Info, "Message with identifier 7 has arrived."); }));

  std::atomic<bool> stopped = false;
  std::thread stopper([&] {
    server_.reset();
    stopped = true;
  });
  EXPECT_TRUE(testing::WaitUntil([&] { return stopped.load(); }));
  flooding = false;
  stopper.join();
  flood.join();
}

std::uint32_t TokenFileMode() {
  struct stat status {};
  EXPECT_EQ(::lstat(AutomationTokenPath().c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(AutomationTokenTest, TokenFileIsPrivateAndReusedByTheNextStart) {
  std::string first;
  {
    RakNetServer server("Server", 0);
    server.Start();
    ASSERT_TRUE(server.IsStarted());
    first = ReadAutomationToken(AutomationTokenPath()).value_or("");
  }
  EXPECT_EQ(first.size(), kAutomationTokenLength);
  EXPECT_EQ(TokenFileMode(), 0600u);

  RakNetServer server("Server", 0);
  server.Start();
  EXPECT_EQ(ReadAutomationToken(AutomationTokenPath()), first);
  AutomationTestClient client(server.Port());
  ASSERT_TRUE(client.SendGreeting(first));
  EXPECT_TRUE(testing::WaitUntil([&] { return server.ClientCount() != 0; }));
  EXPECT_EQ(server.ClientCount(), 1u);
}

TEST(AutomationTokenTest, TokenFileThatOthersMayReadIsReplaced) {
  testing::LogCapture log;
  const std::optional<std::string> first = LoadOrCreateAutomationToken();
  ASSERT_TRUE(first);
  ASSERT_EQ(::chmod(AutomationTokenPath().c_str(), 0644), 0);
  EXPECT_FALSE(ReadAutomationToken(AutomationTokenPath()));

  const std::optional<std::string> second = LoadOrCreateAutomationToken();
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(TokenFileMode(), 0600u);
  EXPECT_EQ(log.Messages(channel::Network, Severity::Warning).size(), 1u);
}

TEST(AutomationTokenTest, LinkAtTheTokenPathIsReplacedNotWrittenThrough) {
  ASSERT_TRUE(LoadOrCreateAutomationToken());
  const std::string path = AutomationTokenPath();
  const std::string elsewhere = path + ".elsewhere";
  ASSERT_EQ(::rename(path.c_str(), elsewhere.c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
  const std::optional<std::string> before = ReadAutomationToken(elsewhere);
  ASSERT_TRUE(before);

  const std::optional<std::string> token = LoadOrCreateAutomationToken();
  ASSERT_TRUE(token);
  EXPECT_EQ(TokenFileMode(), 0600u);  // a regular file again
  EXPECT_EQ(ReadAutomationToken(path), token);
  EXPECT_EQ(ReadAutomationToken(elsewhere), before);
  ::unlink(elsewhere.c_str());
}

TEST(AutomationTokenTest, TokensMatchOnlyWhenEqual) {
  const std::string token(kAutomationTokenLength, 'a');
  EXPECT_TRUE(AutomationTokensMatch(token, token));
  EXPECT_FALSE(AutomationTokensMatch(token.substr(1), token));
  EXPECT_FALSE(AutomationTokensMatch(token + "a", token));
  EXPECT_FALSE(AutomationTokensMatch(std::string(kAutomationTokenLength - 1, 'a') + "b", token));
  EXPECT_FALSE(AutomationTokensMatch("", token));
}

TEST(RakNetServerStartTest, PortAlreadyTakenIsLoggedAndTheServerStaysIdle) {
  std::uint16_t port = 0;
  const int holder = fixture::ListenOnLoopback(1, port);

  testing::LogCapture log;
  testing::ErrorHookRecorder hook;
  RakNetServer server("Server", port);
  server.Start();
  EXPECT_TRUE(log.Contains(channel::Network, Severity::Error, "Failed to start server on port: " + std::to_string(port)));
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_FALSE(server.IsStarted());
  EXPECT_EQ(server.Port(), 0u);
  ::close(holder);
}

}  // namespace
}  // namespace velmor::network
