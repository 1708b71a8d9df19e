#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/OpenFileHandOver.h"
#include "app/SingleInstanceState.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/os/LocalSocket.h"
#include "velmor/os/RuntimeFolder.h"

namespace velmor::tidewheel {
namespace {

using logging::Severity;
using logging::channel::Application;
using Paths = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr uid_t kOtherUser = 65534;

// Runs `work` on a thread of its own whose effective uid is another user's. The thread keeps
// root's capabilities, so it can still reach the private runtime folder, as only the peer
// checks would stop it. False when this cannot be arranged (not root, or no CAP_SETPCAP).
bool RunAsOtherUser(const std::function<void()>& work) {
  bool arranged = false;
  std::thread([&] {
    // Raw system calls: they change this thread's credentials only, not the whole process's.
    if (prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0) return;
    if (syscall(SYS_setresuid, -1, kOtherUser, -1) != 0) return;
    arranged = true;
    work();
  }).join();
  return arranged;
}

std::string SocketPath() { return os::RuntimeFolderPath() + "/open.sock"; }

// A running instance; its listener, once started, serves the senders of a test.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void StartListening() {
    running_ = std::make_unique<SingleInstanceState>();
    ASSERT_TRUE(running_->HoldsLock());
    ASSERT_FALSE(running_->IsSender());
    ASSERT_TRUE(running_->StartListener());
    ASSERT_TRUE(velmor::testing::WaitUntil([this] { return WaitingLines() == 1; }));
  }

  std::size_t WaitingLines() const {
    const Paths lines = log_.Messages(Application, Severity::Info);
    return std::count(lines.begin(), lines.end(), "Listener waiting for data");
  }

  // The paths the running instance queued, once `count` have arrived.
  Paths Received(std::size_t count) {
    Paths received;
    EXPECT_TRUE(velmor::testing::WaitUntil([&] {
      for (std::string& path : running_->TakePendingPaths()) received.push_back(std::move(path));
      return received.size() >= count;
    }));
    return received;
  }

  static void ExpectStopsPromptly(std::unique_ptr<SingleInstanceState> state) {
    auto stopped = std::async(std::launch::async, [&state] { state.reset(); });
    EXPECT_TRUE(velmor::testing::WaitUntil([&] { return stopped.wait_for(0s) == std::future_status::ready; }, 5s))
        << "the listener must see the cleared flag within one poll, not at the end of a 60 s or 10 s wait";
  }

  velmor::testing::LogCapture log_;
  std::unique_ptr<SingleInstanceState> running_;
};

TEST_F(SingleInstanceTest, TheRunningInstanceQueuesItsArgumentsWithoutOnePairOfQuotes) {
  struct Case {
    const char* argument;
    const char* queued;
  };
  const Case cases[] = {
      {"\"/music/My Set.zod\"", "/music/My Set.zod"},
      {"'/music/Pack.velmor-pack'", "/music/Pack.velmor-pack"},
      {"\"\"inner\"\"", "\"inner\""},
      {"\"", "\""},
      {"'", "'"},
      {"\"\"", ""},
      {"''", ""},
      {"\"mixed'", "\"mixed'"},
      {"'mixed\"", "'mixed\""},
      {"in\"side\"", "in\"side\""},
      {"", ""},
      {"plain", "plain"},
  };
  std::vector<const char*> arguments = {"/usr/bin/velmor-duvire"};
  Paths expected;
  for (const Case& c : cases) {
    arguments.push_back(c.argument);
    expected.push_back(c.queued);
  }
  SingleInstanceState running;
  ASSERT_FALSE(running.IsSender());
  EXPECT_TRUE(ForwardOrQueueArguments(running, static_cast<int>(arguments.size()), arguments.data()));
  EXPECT_EQ(running.TakePendingPaths(), expected);
  EXPECT_TRUE(running.TakePendingPaths().empty());
}

TEST_F(SingleInstanceTest, ASenderHandsEachPathOverInOrder) {
  StartListening();
  SingleInstanceState sender;
  ASSERT_TRUE(sender.IsSender());
  const char* arguments[] = {"velmor-duvire", "'/music/One.zod'", "/music/Two\nlines.zod",
                             "\"/music/Three.velmor-pack\""};
  EXPECT_TRUE(ForwardOrQueueArguments(sender, 4, arguments));
  EXPECT_TRUE(sender.TakePendingPaths().empty());
  EXPECT_EQ(Received(3), (Paths{"/music/One.zod", "/music/Two\nlines.zod", "/music/Three.velmor-pack"}));

  const Paths sent = {"Sent data: /music/One.zod", "Sent data: /music/Two\\x0Alines.zod",
                      "Sent data: /music/Three.velmor-pack"};
  const Paths received = {"Received data: /music/One.zod", "Received data: /music/Two\\x0Alines.zod",
                          "Received data: /music/Three.velmor-pack"};
  Paths sentLines;
  Paths receivedLines;
  for (const std::string& line : log_.Messages(Application, Severity::Info)) {
    if (line.starts_with("Sent data: ")) sentLines.push_back(line);
    if (line.starts_with("Received data: ")) receivedLines.push_back(line);
  }
  EXPECT_EQ(sentLines, sent);
  EXPECT_EQ(receivedLines, received);
  EXPECT_TRUE(log_.Messages(Application, Severity::Error).empty());
}

TEST_F(SingleInstanceTest, EmptyAndOverlongMessagesAreNotQueued) {
  StartListening();
  const std::string longest = "/" + std::string(2047, 'a');
  EXPECT_TRUE(SendPathToRunningInstance(""));
  EXPECT_TRUE(SendPathToRunningInstance(std::string(3000, 'b')));
  EXPECT_TRUE(SendPathToRunningInstance(longest));
  // One client at a time: once the last path is in, the two before it were dealt with.
  EXPECT_EQ(Received(1), Paths{longest});
  EXPECT_EQ(log_.Messages(Application, Severity::Warning), Paths{"Dropped a message longer than 2048 bytes"});
  EXPECT_TRUE(running_->TakePendingPaths().empty());
}

TEST_F(SingleInstanceTest, ASenderWithoutAListenerFailsAfterItsRetries) {
  SingleInstanceState running;  // holds the lock but does not listen
  SingleInstanceState sender;
  ASSERT_TRUE(sender.IsSender());
  const char* arguments[] = {"velmor-duvire", "/music/One.zod", "/music/Two.zod"};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ForwardOrQueueArguments(sender, 3, arguments));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "50 ms of retries for each path";
  const std::string code = std::to_string(ENOENT);
  EXPECT_EQ(log_.Messages(Application, Severity::Error),
            (Paths{"Failed to send, data: /music/One.zod, description: could not open path, code: " + code,
                   "Failed to send, data: /music/Two.zod, description: could not open path, code: " + code}));
  EXPECT_TRUE(running.TakePendingPaths().empty());
}

TEST_F(SingleInstanceTest, AStopEndsTheListenersWaitsPromptly) {
  StartListening();  // waiting for a client
  ExpectStopsPromptly(std::move(running_));

  // Pausing after it could not listen, because the runtime folder was opened to others.
  const std::string folder = os::RuntimeFolderPath();
  auto state = std::make_unique<SingleInstanceState>();
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_TRUE(state->StartListener());
  EXPECT_TRUE(velmor::testing::WaitUntil(
      [this] { return log_.Contains(Application, Severity::Error, "Failed to open listener pipe"); }));
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  ExpectStopsPromptly(std::move(state));
}

TEST_F(SingleInstanceTest, TheListenerTakesNothingFromAnotherUser) {
  StartListening();
  // A client of our own keeps the listener busy, so the other user's message is sure to be
  // written before the listener looks at who sent it.
  os::LocalConnection busy;
  ASSERT_EQ(os::ConnectLocal(SocketPath(), 10ms, 50ms, busy), 0);
  const bool ran = RunAsOtherUser([] {
    os::LocalConnection connection;
    ASSERT_EQ(os::ConnectLocal(SocketPath(), 10ms, 50ms, connection), 0);
    EXPECT_EQ(connection.WriteAll("/music/Foreign.zod", {50ms, 10ms, {}}), 0);
  });
  if (!ran) GTEST_SKIP() << "acting as another user needs root";
  busy = {};  // an empty message, ignored
  EXPECT_TRUE(SendPathToRunningInstance("/music/Own.zod"));
  EXPECT_EQ(Received(1), Paths{"/music/Own.zod"});
  EXPECT_TRUE(running_->TakePendingPaths().empty());
}

TEST_F(SingleInstanceTest, ASenderSendsNothingToAnotherUsersListener) {
  SingleInstanceState running;  // holds the lock; the socket is another user's
  os::LocalListener foreign;
  int listening = -1;
  if (!RunAsOtherUser([&] { listening = foreign.Listen(SocketPath(), false); })) {
    GTEST_SKIP() << "acting as another user needs root";
  }
  ASSERT_EQ(listening, 0);
  EXPECT_FALSE(SendPathToRunningInstance("/music/Secret.zod"));
  EXPECT_TRUE(log_.Contains(
      Application, Severity::Error,
      "Failed to send, data: /music/Secret.zod, description: could not open path, code: " + std::to_string(EACCES)));
  os::LocalConnection client;
  ASSERT_EQ(foreign.Accept(client, {5000ms, 250ms, {}}), 0);
  std::string message;
  EXPECT_EQ(client.ReadMessage(message, 2048, {5000ms, 250ms, {}}), 0);
  EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace velmor::tidewheel
