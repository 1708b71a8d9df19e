#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiConnectionFactory.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiHotplugAgent.h"
#include "velmor/device/MidiPollingAgent.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::device::midi {
namespace {

using logging::Severity;
using testing::LogCapture;
using testing::WaitUntil;
namespace channel = logging::channel;

template <class Base>
class FakeEndpoint : public Base {
 public:
  using Base::Base;
  void Open() override {}
  void Close() override {}
  bool IsOpen() const override { return false; }
};

class FakeOut : public FakeEndpoint<OutConnection> {
 public:
  using FakeEndpoint::FakeEndpoint;
  void Send(const std::vector<std::uint8_t>&, bool) override {}
};

std::string Address(const std::string& name, const std::string& group, int vendorId = 0, int productId = 0) {
  return BuildEndpointAddress("alsa", name, name + "-id", group, vendorId, productId);
}

std::shared_ptr<InConnection> In(const std::string& name, const std::string& group, int vid = 0, int pid = 0) {
  return std::make_shared<FakeEndpoint<InConnection>>(name, Address(name, group, vid, pid));
}

std::shared_ptr<OutConnection> Out(const std::string& name, const std::string& group, int vid = 0, int pid = 0) {
  return std::make_shared<FakeOut>(name, Address(name, group, vid, pid));
}

class ScriptedHotplugAgent : public HotplugAgent {
 public:
  bool Start(Callback callback) override {
    ++starts;
    if (raise) {
      throw MidiError("no notifications here", MidiError::Type::SystemError);
    }
    if (!accept) {
      return false;
    }
    std::lock_guard lock(mutex);
    callback_ = std::move(callback);
    SetRunning(true);
    return true;
  }
  void Stop() override {
    std::lock_guard lock(mutex);
    callback_ = nullptr;
    SetRunning(false);
  }
  void Notify() {
    std::lock_guard lock(mutex);
    if (callback_) callback_();
  }

  std::atomic<int> starts = 0;
  bool accept = true;
  bool raise = false;

 private:
  std::mutex mutex;
  Callback callback_;
};

// Lists what the test puts on its "ports", counting the listings.
class ListedFactory : public ConnectionFactory {
 public:
  explicit ListedFactory(std::shared_ptr<HotplugAgent> agent) : ConnectionFactory(std::move(agent)) {}
  ~ListedFactory() override { Stop(); }

  int EnumerateInputs(bool, InConnections& connections) override {
    ++listings;
    std::lock_guard lock(mutex);
    if (raise) throw MidiError("listing failed", MidiError::Type::DriverError);
    connections = inputs;
    return result;
  }
  int EnumerateOutputs(bool, OutConnections& connections) override {
    std::lock_guard lock(mutex);
    connections = outputs;
    return result;
  }
  void SetKnownDevices(const KnownDevices&) override {}

  void SetPorts(InConnections in, OutConnections out) {
    std::lock_guard lock(mutex);
    inputs = std::move(in);
    outputs = std::move(out);
  }

  std::mutex mutex;
  InConnections inputs;
  OutConnections outputs;
  int result = kComplete;
  bool raise = false;
  std::atomic<int> listings = 0;
};

class RecordingListener : public ConnectionChanged {
 public:
  void OnConnectionAdded(std::shared_ptr<Connection> connection) override { Record("+", connection); }
  void OnConnectionRemoved(std::shared_ptr<Connection> connection) override { Record("-", connection); }

  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::shared_ptr<Connection>> connections;

 private:
  void Record(const char* sign, const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    const auto& side = connection->GetIn() ? static_cast<const EndpointConnection&>(*connection->GetIn())
                                           : static_cast<const EndpointConnection&>(*connection->GetOut());
    events_.push_back(sign + side.GetPortName());
    connections.push_back(connection);
  }

  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

class MidiConnectionFactoryTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedHotplugAgent> agent_ = std::make_shared<ScriptedHotplugAgent>();
  ListedFactory factory_{agent_};
  std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();

  void SetUp() override { factory_.SetListener(listener_); }

  std::vector<std::string> RescanAndDispatch() {
    factory_.Rescan();
    const std::size_t before = listener_->Events().size();
    factory_.DispatchEvents();
    const auto all = listener_->Events();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
};

TEST(MidiConnectionPairing, PairsByGroupThenByUsbIds) {
  const auto identifiers = [](const Connections& connections) {
    std::vector<std::string> result;
    for (const auto& connection : connections) result.push_back(connection->GetIdentifier());
    return result;
  };
  // Equal groups pair even though the port identifiers differ; the USB ids don't matter then.
  EXPECT_EQ(identifiers(ConnectionFactory::PairConnections({In("a", "g1", 1, 2)}, {Out("b", "g2", 1, 2), Out("c", "g1")})),
            (std::vector<std::string>{Address("a", "g1", 1, 2) + "&direction=duplex",
                                      Address("b", "g2", 1, 2) + "&direction=out"}));
  // Without a group match, equal vendor and product ids pair, 0 and 0 included.
  const auto byIds = ConnectionFactory::PairConnections({In("a", "g1")}, {Out("b", "g2", 0, 1), Out("c", "g3")});
  ASSERT_EQ(byIds.size(), 2u);
  EXPECT_EQ(byIds[0]->GetOut()->GetPortName(), "c");
  EXPECT_EQ(byIds[1]->GetOut()->GetPortName(), "b");
  // Two inputs and one output of one group: the second input stands alone.
  const auto twoInputs = ConnectionFactory::PairConnections({In("a", "g", 5, 5), In("b", "g", 6, 6)}, {Out("o", "g", 7, 7)});
  ASSERT_EQ(twoInputs.size(), 2u);
  EXPECT_EQ(twoInputs[0]->GetOut()->GetPortName(), "o");
  EXPECT_EQ(twoInputs[1]->GetIdentifier(), Address("b", "g", 6, 6) + "&direction=in");
}

TEST(MidiConnectionPairing, RefusesEmptyConnections) {
  const auto kindOf = [](const InConnections& in, const OutConnections& out) {
    try {
      ConnectionFactory::PairConnections(in, out);
    } catch (const MidiError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(kindOf({nullptr}, {}), "The In connection cannot be NULL");
  EXPECT_EQ(kindOf({}, {nullptr}), "The Out connection cannot be NULL");
}

// Ports without their own output and group carry USB ids 0 and 0, like any other such port, so
// an output in these listings has ids of its own to pair only by group.
TEST_F(MidiConnectionFactoryTest, ReportsChangesOnlyAndKeepsKnownObjects) {
  factory_.SetPorts({In("keys", "k"), In("pads", "p")}, {Out("keys out", "k", 9, 9)});
  LogCapture log;
  EXPECT_EQ(RescanAndDispatch(), (std::vector<std::string>{"+keys", "+pads"}));
  EXPECT_EQ(log.Messages(channel::Device),
            (std::vector<std::string>{"Queuing MIDI connection events for dispatch: 0 removed; 2 added.",
                                      "Currently available connections are: ", " - keys", " - pads",
                                      "Dispatching 2 MIDI connection events."}));
  const auto keys = listener_->connections[0];

  // The same identifiers again, as fresh objects: nothing is queued or logged.
  factory_.SetPorts({In("keys", "k"), In("pads", "p")}, {Out("keys out", "k", 9, 9)});
  log.Clear();
  EXPECT_TRUE(RescanAndDispatch().empty());
  EXPECT_TRUE(log.Lines().empty());

  // One device unplugged and one plugged: removals first (identifier order), then additions.
  factory_.SetPorts({In("zeta", "z"), In("keys", "k"), In("alpha", "a")}, {Out("keys out", "k", 9, 9)});
  RescanAndDispatch();
  factory_.SetPorts({In("keys", "k"), In("new", "n")}, {Out("keys out", "k", 9, 9)});
  log.Clear();
  EXPECT_EQ(RescanAndDispatch(), (std::vector<std::string>{"-alpha", "-zeta", "+new"}));
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Dispatching 3 MIDI connection events."));
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info,
                           "Queuing MIDI connection events for dispatch: 2 removed; 1 added."));

  // The object first reported stays the known one: its removal carries it.
  factory_.SetPorts({}, {});
  EXPECT_EQ(RescanAndDispatch(), (std::vector<std::string>{"-keys", "-new"}));
  EXPECT_EQ(listener_->connections[listener_->connections.size() - 2], keys);
}

TEST_F(MidiConnectionFactoryTest, FailedListingsChangeNothing) {
  factory_.SetPorts({In("keys", "k")}, {});
  RescanAndDispatch();
  factory_.SetPorts({}, {});
  factory_.result = ConnectionFactory::kIncomplete;
  EXPECT_TRUE(RescanAndDispatch().empty());
  factory_.result = ConnectionFactory::kComplete;
  factory_.raise = true;
  EXPECT_TRUE(RescanAndDispatch().empty());
  factory_.raise = false;
  EXPECT_EQ(RescanAndDispatch(), (std::vector<std::string>{"-keys"}));
}

TEST_F(MidiConnectionFactoryTest, DispatchSaysOneEventAndDropsWithoutListener) {
  factory_.SetPorts({In("keys", "k")}, {});
  LogCapture log;
  RescanAndDispatch();
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Dispatching 1 MIDI connection event."));

  listener_.reset();
  factory_.SetPorts({In("pads", "p")}, {Out("out", "o")});
  factory_.Rescan();
  factory_.DispatchEvents();
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Warning,
                           "Dropped 2 MIDI device connection events -- no callback registered."));
  // The dropped events are gone.
  auto late = std::make_shared<RecordingListener>();
  factory_.SetListener(late);
  factory_.DispatchEvents();
  EXPECT_TRUE(late->Events().empty());
}

TEST_F(MidiConnectionFactoryTest, RescansOnStartAndAtOnceOnNotification) {
  factory_.SetPorts({In("keys", "k")}, {});
  ASSERT_TRUE(factory_.Start());
  ASSERT_TRUE(WaitUntil([&] {
    factory_.DispatchEvents();
    return listener_->Events() == std::vector<std::string>{"+keys"};
  }));
  // The idle interval is 15 s: a rescan well before it can only come from the notification.
  const auto notified = std::chrono::steady_clock::now();
  factory_.SetPorts({In("keys", "k"), In("pads", "p")}, {});
  agent_->Notify();
  ASSERT_TRUE(WaitUntil([&] {
    factory_.DispatchEvents();
    return listener_->Events().size() == 2;
  }, std::chrono::seconds(10)));
  EXPECT_LT(std::chrono::steady_clock::now() - notified, std::chrono::seconds(14));
  // Then every second for a while: two more rescans well inside one idle interval.
  const int afterNotification = factory_.listings;
  ASSERT_TRUE(WaitUntil([&] { return factory_.listings >= afterNotification + 2; }, std::chrono::seconds(20)));
  EXPECT_LT(std::chrono::steady_clock::now() - notified, std::chrono::seconds(14));

  // Stop does not wait out the interval, and keeps the known set for a later start.
  const auto stopping = std::chrono::steady_clock::now();
  factory_.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(14));
  const int listings = factory_.listings;
  ASSERT_TRUE(factory_.Start());
  ASSERT_TRUE(WaitUntil([&] { return factory_.listings > listings; }));
  factory_.DispatchEvents();
  EXPECT_EQ(listener_->Events().size(), 2u);
}

TEST_F(MidiConnectionFactoryTest, RescansWithoutHotplugAndCanStartAgain) {
  factory_.SetPorts({In("keys", "k")}, {});
  agent_->raise = true;
  EXPECT_THROW(factory_.Start(), MidiError);
  ASSERT_TRUE(WaitUntil([&] {
    factory_.DispatchEvents();
    return !listener_->Events().empty();
  }));
  // A second start after the failure keeps the one rescan thread and retries the agent.
  agent_->raise = false;
  EXPECT_TRUE(factory_.Start());
  EXPECT_TRUE(agent_->IsRunning());
}

TEST_F(MidiConnectionFactoryTest, GivesUpOnHotplugAfterTenTries) {
  agent_->accept = false;
  EXPECT_FALSE(factory_.Start());
  EXPECT_EQ(agent_->starts, 10);
}

TEST(MidiConnectionFactoryLifetime, StopsItsHotplugAgentWhenDestroyed) {
  auto agent = std::make_shared<ScriptedHotplugAgent>();
  {
    ListedFactory factory(agent);
    ASSERT_TRUE(factory.Start());
  }
  EXPECT_FALSE(agent->IsRunning());
  agent->Notify();  // would reach the destroyed factory
}

TEST(MidiPollingAgent, CallsAtOnceThenStopsWithoutWaitingOutTheSecond) {
  PollingAgentImpl agent;
  agent.Stop();  // never started: nothing to end

  std::atomic<int> calls = 0;
  agent.Start([&] { ++calls; });
  agent.Start([&] { calls += 100; });  // already running: no second thread
  ASSERT_TRUE(WaitUntil([&] { return calls >= 1; }));
  const auto stopping = std::chrono::steady_clock::now();
  agent.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(900));
  EXPECT_LT(calls, 100);
  const int after = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, after);
}

}  // namespace
}  // namespace velmor::device::midi
