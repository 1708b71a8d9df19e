// The program velmor-duvire itself, started as a user starts it: headless, with its own
// folders, talked to over the automation server and ended by a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AutomationTestClient.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/network/AutomationToken.h"
#include "velmor/network/RakNetServer.h"

extern char** environ;

namespace velmor::tidewheel {
namespace {

using network::fixture::AutomationTestClient;
using testing::WaitUntil;

// One run of the program, its standard output and error in a file of the test's folder.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& output, const std::vector<std::string>& arguments) : output_(output) {
    std::vector<std::string> texts{VELMOR_PROGRAM};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    EXPECT_EQ(posix_spawn(&pid_, VELMOR_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    if (pid_ > 0 && !ExitStatus(std::chrono::milliseconds(0))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The messages of the log lines so far ("[Channel] text"), without glog's prefixes.
  std::vector<std::string> Messages() const {
    std::ifstream file(output_);
    std::vector<std::string> messages;
    for (std::string line; std::getline(file, line);) {
      const std::size_t start = line.find("] [");
      if (start != std::string::npos) messages.push_back(line.substr(start + 2));
    }
    return messages;
  }
  bool Logged(const std::string& message) const {
    const std::vector<std::string> messages = Messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The exit status once the program has ended within `limit`.
  std::optional<int> ExitStatus(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    if (status_) return status_;
    WaitUntil(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        limit);
    return status_;
  }

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string FrameText(const std::string& payload) { return payload.size() < 5 ? "" : payload.substr(5); }

class ProgramTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path) << "x";
    return path.string();
  }
  // Starts the running instance and waits until it serves automation clients.
  std::unique_ptr<ProgramRun> StartInstance(const std::string& name, const std::vector<std::string>& arguments = {}) {
    auto run = std::make_unique<ProgramRun>(folder_ / name, arguments);
    EXPECT_TRUE(WaitUntil([&] { return run->Logged("[Application] Started automation server"); }))
        << ::testing::PrintToString(run->Messages());
    return run;
  }
  static void ExpectOrderlyEnd(ProgramRun& run) {
    EXPECT_EQ(run.ExitStatus(), 0);
    const std::vector<std::string> messages = run.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "[Application] tidewheel_main() will return with result code: 0");
  }

  const std::filesystem::path folder_ = testing::MakeTestFolder("program");
  testing::ScopedEnvironment platform_{"QT_QPA_PLATFORM", "offscreen"};
};

// One test: the program listens on the automation server's fixed port, so two runs of it
// must not overlap.
TEST_F(ProgramTest, OneInstanceTakesLaterStartsPathsAnswersAutomationAndEndsInOrder) {
  const std::string project = File("first.zod");
  const std::string notes = File("notes.txt");
  auto first = StartInstance("first.log", {"\"" + project + "\""});
  ASSERT_TRUE(WaitUntil([&] { return first->Logged("[Application] Delegate opening file " + project); }));

  // An automation client holding the token sets a value and hears the change.
  const auto token = network::ReadAutomationToken(network::AutomationTokenPath());
  ASSERT_TRUE(token.has_value());
  AutomationTestClient client(network::RakNetServer::kDefaultPort);
  ASSERT_TRUE(client.SendGreeting(*token));
  std::string payload;
  bool heard = false;
  for (int attempt = 0; attempt < 100 && !heard; ++attempt) {
    // Change messages flow once the program has seen the client; until then a change is silent.
    ASSERT_TRUE(client.SendText(R"({"name":"SetData","endpoint":"application.HaveUnsavedProjectChanges",)"
                                R"("parameters":{"data":)" +
                                std::string(attempt % 2 == 0 ? "true" : "false") + "}}"));
    heard = client.Receive(payload, std::chrono::milliseconds(100)) == AutomationTestClient::Outcome::Frame &&
            FrameText(payload).find("\"DidSetData\"") != std::string::npos;
  }
  EXPECT_TRUE(heard) << payload;

  // A later start hands its paths over and ends; the first opens them in order.
  ProgramRun second(folder_ / "second.log", {project, notes});
  EXPECT_EQ(second.ExitStatus(), 0);
  ASSERT_TRUE(WaitUntil([&] { return first->Logged("[Application] Delegate failed to open file " + notes); }));
  const std::vector<std::string> messages = first->Messages();
  std::vector<std::string> handOver;
  for (const std::string& message : messages) {
    if (message.rfind("[Application] Received data: ", 0) == 0 || message.rfind("[Application] Delegate ", 0) == 0) {
      handOver.push_back(message);
    }
  }
  EXPECT_EQ(handOver, (std::vector<std::string>{
                          "[Application] Delegate opening file " + project,
                          "[Application] Received data: " + project,
                          "[Application] Received data: " + notes,
                          "[Application] Delegate opening file " + project,
                          "[Application] Delegate opening file " + notes,
                          "[Application] Delegate failed to open file " + notes,
                      }));

  client.Close();
  first->Signal(SIGTERM);
  ExpectOrderlyEnd(*first);

  auto again = StartInstance("again.log");
  again->Signal(SIGINT);
  ExpectOrderlyEnd(*again);
}

}  // namespace
}  // namespace velmor::tidewheel
