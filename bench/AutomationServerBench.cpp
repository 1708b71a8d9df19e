// Round trips through the automation server: a client on 127.0.0.1 sends a text, this thread
// (standing in for the main thread's pump) takes it from the inbound queue and pushes a reply,
// and the client reads the reply. Shows how soon the server's network thread handles a frame
// that arrives and writes a text that is pushed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "AutomationTestClient.h"
#include "velmor/network/AutomationToken.h"
#include "velmor/network/RakNetServer.h"

namespace {

using velmor::network::RakNetServer;
using velmor::network::fixture::AutomationTestClient;

// Keeps the token file of the benchmark's server out of the user's data directory.
class ScratchDataHome {
 public:
  ScratchDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  }
  ~ScratchDataHome() {
    std::error_code ignored;
    if (Ready()) std::filesystem::remove_all(folder_, ignored);
  }

  bool Ready() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

void BM_AutomationRoundTrip(benchmark::State& state) {
  ScratchDataHome home;
  if (!home.Ready()) {
    state.SkipWithError("no temporary folder for the token");
    return;
  }
  RakNetServer server("Bench", 0);
  server.Start();
  AutomationTestClient client(server.Port());
  const std::string token =
      velmor::network::ReadAutomationToken(velmor::network::AutomationTokenPath()).value_or("");
  if (!server.IsStarted() || !client.SendGreeting(token)) {
    state.SkipWithError("the automation server did not start");
    return;
  }
  while (server.ClientCount() == 0) {
  }
  std::string reply;
  for (auto _ : state) {
    client.SendText("{\"name\":\"ping\"}");
    bool arrived = false;
    while (!arrived) server.GetInboundQueue().Process([&arrived](const std::string&) { arrived = true; });
    server.GetOutboundQueue().Push("{\"name\":\"pong\"}");
    if (client.Receive(reply) != AutomationTestClient::Outcome::Frame) {
      state.SkipWithError("the reply did not arrive");
      return;
    }
  }
}
BENCHMARK(BM_AutomationRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
