#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <typeinfo>

#include "MidiPeerClient.h"
#include "support/WaitUntil.h"
#include "velmor/device/MidiAlsaSequencer.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiHotplugAgent.h"
#include "velmor/device/MidiScripted.h"

namespace velmor::device::midi {
namespace {

using velmor::device::testing::PeerClient;
using velmor::testing::WaitUntil;

class MidiHotplugScripted : public ::testing::Test {
 protected:
  void SetUp() override { ScriptedMidiPorts::Get().Reset(); }
  void TearDown() override { ScriptedMidiPorts::Get().Reset(); }

  static ScriptedMidiPorts::PortId AddPort(MidiDirection direction = MidiDirection::In) {
    return ScriptedMidiPorts::Get().Add(direction, {"Keys", "7", "8", std::nullopt});
  }
};

TEST_F(MidiHotplugScripted, EveryRunningAgentIsCalledOncePerAddedAndRemovedPort) {
  HotplugAgentScripted first;
  HotplugAgentScripted second;
  int firstCalls = 0;
  int secondCalls = 0;
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(first.Start([&] { ++firstCalls; }));
  EXPECT_TRUE(second.Start([&] { ++secondCalls; }));
  EXPECT_TRUE(first.IsRunning());

  const auto in = AddPort(MidiDirection::In);
  AddPort(MidiDirection::Out);
  EXPECT_EQ(firstCalls, 2);
  EXPECT_EQ(secondCalls, 2);
  ScriptedMidiPorts::Get().Remove(in);
  ScriptedMidiPorts::Get().Remove(in);  // no longer listed: no change
  EXPECT_EQ(firstCalls, 3);
  EXPECT_EQ(secondCalls, 3);

  first.Stop();
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning());
  AddPort();
  EXPECT_EQ(firstCalls, 3);
  EXPECT_EQ(secondCalls, 4);
}

TEST_F(MidiHotplugScripted, StartingAgainReplacesTheCallback) {
  HotplugAgentScripted agent;
  int earlier = 0;
  int later = 0;
  agent.Start([&] { ++earlier; });
  agent.Start([&] { ++later; });
  AddPort();
  EXPECT_EQ(earlier, 0);
  EXPECT_EQ(later, 1);
}

TEST_F(MidiHotplugScripted, ADestroyedAgentIsNeverCalledAgain) {
  auto calls = std::make_shared<int>(0);
  {
    HotplugAgentScripted agent;
    agent.Start([calls] { ++*calls; });
    AddPort();
  }
  AddPort();
  EXPECT_EQ(*calls, 1);
}

TEST_F(MidiHotplugScripted, ACallbackMayDestroyItsAgent) {
  auto agent = std::make_unique<HotplugAgentScripted>();
  int calls = 0;
  agent->Start([&] {
    agent.reset();
    ++calls;  // the callback's own captures outlive its removal
  });
  AddPort();
  AddPort();
  EXPECT_EQ(agent.get(), nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(MidiHotplugScripted, StopWaitsForACallRunningOnAnotherThread) {
  std::atomic<bool> done = false;
  std::atomic<int> changes = 0;
  std::thread adder([&] {
    while (!done.load()) {
      ScriptedMidiPorts::Get().Remove(AddPort());
      changes.fetch_add(1);
    }
  });
  for (int round = 0; round < 20; ++round) {
    HotplugAgentScripted agent;
    int calls = 0;  // no lock: Stop must order the callback's writes before its return
    std::atomic<bool> called = false;
    std::atomic<bool> stopped = false;
    std::atomic<bool> late = false;
    agent.Start([&] {
      ++calls;
      late.store(late.load() || stopped.load());
      called.store(true);
    });
    EXPECT_TRUE(WaitUntil([&] { return called.load(); }));
    agent.Stop();
    stopped.store(true);
    EXPECT_GT(calls, 0);
    const int seen = changes.load();
    EXPECT_TRUE(WaitUntil([&] { return changes.load() > seen + 2; }));
    EXPECT_FALSE(late.load());
  }
  done.store(true);
  adder.join();
}

TEST(MidiHotplugAgents, CreateHotplugAgentPicksTheAgentOfTheApi) {
  struct Case {
    MidiApiId api;
    const std::type_info& agent;
  };
  for (const Case& c :
       {Case{MidiApiId::Scripted, typeid(HotplugAgentScripted)},
        Case{MidiApiId::AlsaSequencer, typeid(HotplugAgentAlsa)}, Case{MidiApiId::Any, typeid(HotplugAgentAlsa)}}) {
    const auto agent = CreateHotplugAgent(c.api);
    ASSERT_NE(agent, nullptr);
    const HotplugAgent& made = *agent;
    EXPECT_TRUE(typeid(made) == c.agent) << static_cast<unsigned>(c.api);
    EXPECT_FALSE(agent->IsRunning());
  }
}

TEST(MidiHotplugAlsa, StartFailsAtOnceWithoutTheSequencer) {
  if (AlsaSequencer::Get()) {
    GTEST_SKIP() << "the ALSA sequencer opens here; AnotherClientStartingCallsBack covers the agent";
  }
  HotplugAgentAlsa agent;
  try {
    agent.Start([] {});
    ADD_FAILURE() << "Start succeeded without a sequencer";
  } catch (const MidiError& error) {
    EXPECT_EQ(error.GetType(), MidiError::Type::SystemError);
    EXPECT_STREQ(error.what(), "HotplugAgentAlsa::Start(): Unable to open the ALSA sequencer for device notification");
  }
  EXPECT_FALSE(agent.IsRunning());
  agent.Stop();
}

TEST(MidiHotplugAlsa, AnotherClientStartingCallsBack) {
  if (!AlsaSequencer::Get()) {
    GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) cannot be opened here";
  }
  HotplugAgentAlsa agent;
  std::atomic<int> calls = 0;
  ASSERT_TRUE(agent.Start([&] { calls.fetch_add(1); }));
  EXPECT_TRUE(agent.IsRunning());
  PeerClient peer;
  ASSERT_TRUE(peer.Ready());
  EXPECT_TRUE(WaitUntil([&] { return calls.load() > 0; }));
  agent.Stop();
  EXPECT_FALSE(agent.IsRunning());
}

}  // namespace
}  // namespace velmor::device::midi
