#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "MidiDeviceRecorders.h"
#include "engine/MidiDeviceManager.h"
#include "support/LogCapture.h"
#include "velmor/control/MidiMessageSender.h"
#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiConnectionFactory.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiHotplugAgent.h"

namespace velmor::tidewheel {
namespace {

using device::midi::ConnectionFactory;
using device::midi::InConnection;
using device::midi::InConnections;
using device::midi::MidiError;
using device::midi::OutConnection;
using device::midi::OutConnections;
using logging::Severity;
using velmor::testing::LogCapture;
using Bytes = std::vector<std::uint8_t>;
using testing::MessageRecorder;
using testing::RecordingListener;

const logging::LogChannel& kDevice = logging::channel::Device;

// What the fake ports did, in order, from any thread.
class Journal {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// A port that opens and closes as scripted and writes what it does to the journal.
template <class Side>
class FakeSide : public Side {
 public:
  FakeSide(const std::string& name, const std::string& address, Journal& journal, std::string direction)
      : Side(name, address), journal_(journal), direction_(std::move(direction)) {}

  void Open() override {
    journal_.Add("open " + direction_);
    if (openError) throw *openError;
    open_ = true;
  }
  void Close() override {
    journal_.Add("close " + direction_);
    open_ = false;
  }
  bool IsOpen() const override { return open_; }

  std::optional<MidiError> openError;

 protected:
  Journal& journal_;

 private:
  std::string direction_;
  bool open_ = false;
};

class FakeIn : public FakeSide<InConnection> {
 public:
  FakeIn(const std::string& name, const std::string& address, Journal& journal)
      : FakeSide(name, address, journal, "in") {}

  // What the port layer's input thread does with one message.
  void Deliver(const Bytes& message) {
    if (const auto reader = GetReader()) reader->OnMessage(0.25, message);
  }
};

class FakeOut : public FakeSide<OutConnection> {
 public:
  FakeOut(const std::string& name, const std::string& address, Journal& journal)
      : FakeSide(name, address, journal, "out") {}

  void Send(const Bytes& message, bool flag) override {
    journal_.Add("send " + std::to_string(message.size()) + (flag ? " flagged" : ""));
    if (sendError) throw *sendError;
  }

  std::optional<MidiError> sendError;
};

class NoHotplug : public device::midi::HotplugAgent {
 public:
  bool Start(Callback) override { return true; }
  void Stop() override {}
};

// Lists what the test shows it; counts its stops.
class TestFactory : public ConnectionFactory {
 public:
  TestFactory() : ConnectionFactory(std::make_shared<NoHotplug>()) {}
  ~TestFactory() override { ConnectionFactory::Stop(); }

  int EnumerateInputs(bool, InConnections& connections) override {
    std::lock_guard lock(mutex_);
    connections = inputs_;
    return kComplete;
  }
  int EnumerateOutputs(bool, OutConnections& connections) override {
    std::lock_guard lock(mutex_);
    connections = outputs_;
    return kComplete;
  }
  void Stop() override {
    ++stops;
    ConnectionFactory::Stop();
  }
  void SetKnownDevices(const device::midi::KnownDevices&) override {}

  void List(InConnections inputs, OutConnections outputs) {
    std::lock_guard lock(mutex_);
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
  }

  std::atomic<int> stops = 0;

 private:
  std::mutex mutex_;
  InConnections inputs_;
  OutConnections outputs_;
};

std::string Address(const std::string& name, const std::string& identifier, const std::string& group,
                    std::int32_t vendorId, std::int32_t productId) {
  return device::midi::BuildEndpointAddress("alsa", name, identifier, group, vendorId, productId);
}

class MidiDeviceManagerTest : public ::testing::Test {
 protected:
  // One device of two sides sharing a group, one with an input only, one with an output only.
  MidiDeviceManagerTest()
      : padIn(std::make_shared<FakeIn>("Pad", Address("Pad", "a1", "a0", 0x0A1B, 0x0003), journal)),
        padOut(std::make_shared<FakeOut>("Pad", Address("Pad", "a2", "a0", 0x0A1B, 0x0003), journal)),
        keysIn(std::make_shared<FakeIn>("Keys", Address("Keys", "b1", "b0", 0x0123, 0x0456), journal)),
        lampOut(std::make_shared<FakeOut>("Lamp", Address("Lamp", "c1", "c0", 0x0789, 0x0ABC), journal)),
        padId(padIn->GetAddress() + "&direction=duplex"),
        keysId(keysIn->GetAddress() + "&direction=in") {}

  // One rescan and one dispatch of the factory that see these ports.
  void Show(InConnections inputs, OutConnections outputs) {
    factory->List(std::move(inputs), std::move(outputs));
    factory->Rescan();
    factory->DispatchEvents();
  }
  void ShowAll() { Show({padIn, keysIn}, {padOut, lampOut}); }
  void Tick() { manager->ProcessConnectionEvents(); }

  Journal journal;
  std::shared_ptr<FakeIn> padIn;
  std::shared_ptr<FakeOut> padOut;
  std::shared_ptr<FakeIn> keysIn;
  std::shared_ptr<FakeOut> lampOut;
  const std::string padId;
  const std::string keysId;
  std::shared_ptr<TestFactory> factory = std::make_shared<TestFactory>();
  RecordingListener listener;
  std::unique_ptr<MidiDeviceManager> manager = std::make_unique<MidiDeviceManager>(factory);
};

TEST_F(MidiDeviceManagerTest, EventsBeforeTheListenerAreAppliedInOrderByTheFirstTickAfter) {
  Show({padIn}, {padOut});
  Show({padIn, keysIn}, {padOut});
  Show({keysIn}, {});
  LogCapture log;
  Tick();
  EXPECT_TRUE(manager->GetConnections().empty());

  manager->SetDeviceListener(&listener);
  Tick();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"added " + padId, "added " + keysId, "removed " + padId}));
  EXPECT_EQ(log.Messages(kDevice, Severity::Info),
            (std::vector<std::string>{"Added MIDI connection: " + padId, "Added MIDI connection: " + keysId,
                                      "Removed MIDI connection: " + padId}));
  ASSERT_EQ(manager->GetConnections().size(), 1u);
  EXPECT_EQ(manager->GetConnections().at(keysId)->GetIn(), keysIn);
}

TEST_F(MidiDeviceManagerTest, AnOutputOnlyDeviceIsNeverAnnounced) {
  manager->SetDeviceListener(&listener);
  Show({}, {lampOut});
  Show({keysIn}, {});
  Tick();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"added " + keysId}));
  EXPECT_EQ(manager->GetConnections().count(lampOut->GetAddress() + "&direction=out"), 0u);
}

TEST_F(MidiDeviceManagerTest, ARemovalOfAnUnknownDeviceIsStillAnnounced) {
  LogCapture log;
  manager->SetDeviceListener(&listener);
  manager->QueueConnectionEvent(std::make_shared<device::midi::Connection>(keysIn, nullptr), false);
  Tick();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"removed " + keysId}));
  EXPECT_EQ(log.Messages(kDevice), (std::vector<std::string>{"Removed MIDI connection: " + keysId}));
}

// A listener that goes away while it is told leaves the rest of the batch for its successor.
TEST_F(MidiDeviceManagerTest, AListenerClearedDuringATickLeavesTheRestQueued) {
  class Leaving : public RecordingListener {
   public:
    explicit Leaving(MidiDeviceManager& manager) : manager_(manager) {}
    void OnDeviceAdded(const std::string& deviceId) override {
      RecordingListener::OnDeviceAdded(deviceId);
      manager_.SetDeviceListener(nullptr);
    }

   private:
    MidiDeviceManager& manager_;
  } leaving(*manager);
  manager->SetDeviceListener(&leaving);
  Show({padIn}, {padOut});
  Show({padIn, keysIn}, {padOut});
  Show({keysIn}, {});
  Tick();
  EXPECT_EQ(leaving.events, (std::vector<std::string>{"added " + padId}));

  manager->SetDeviceListener(&listener);
  Tick();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"added " + keysId, "removed " + padId}));
}

TEST_F(MidiDeviceManagerTest, AListenerMayDestroyTheManagerWhileItIsTold) {
  class Destroying : public RecordingListener {
   public:
    explicit Destroying(std::unique_ptr<MidiDeviceManager>& manager) : manager_(manager) {}
    void OnDeviceAdded(const std::string& deviceId) override {
      RecordingListener::OnDeviceAdded(deviceId);
      manager_->SetDeviceListener(nullptr);
      manager_.reset();
    }

   private:
    std::unique_ptr<MidiDeviceManager>& manager_;
  } destroying(manager);
  manager->SetDeviceListener(&destroying);
  ShowAll();
  Tick();
  EXPECT_EQ(manager, nullptr);
  EXPECT_EQ(destroying.events.size(), 1u);
}

TEST_F(MidiDeviceManagerTest, NamesAndUsbIdsComeFromTheIdentifierElseTheAddress) {
  manager->SetDeviceListener(&listener);
  ShowAll();
  Tick();
  const std::string unknown = "/linux/midi/alsa/Unit/9?pid=0000&vid=0000&direction=in";
  const struct {
    std::string deviceId;
    MidiDeviceManager::DeviceInfo info;
  } cases[] = {
      {"usb VID0x0A1BPID0x0003 x", {0x0A1B, 0x0003, "usb VID0x0A1BPID0x0003 x"}},
      {"VID0xVID0xabcdPID0x00eFPID0x1111", {0xABCD, 0x00EF, "VID0xVID0xabcdPID0x00eFPID0x1111"}},
      {"VID0x0A1GPID0x0003", {-1, -1, ""}},
      {"VID0x-A1BPID0x0003", {-1, -1, ""}},
      {"VID0x0A1BPID0x003", {-1, -1, ""}},
      {"vid0x0A1BPID0x0003", {-1, -1, ""}},
      {unknown, {-1, -1, ""}},
      {padId, {0x0A1B, 0x0003, "Pad"}},
      {keysId, {0x0123, 0x0456, "Keys"}},
  };
  for (const auto& c : cases) {
    const auto info = manager->GetDeviceInfo(c.deviceId);
    EXPECT_EQ(info.vendorId, c.info.vendorId) << c.deviceId;
    EXPECT_EQ(info.productId, c.info.productId) << c.deviceId;
    EXPECT_EQ(info.name, c.info.name) << c.deviceId;
  }
  EXPECT_EQ(manager->GetDeviceName(padId), "Pad");
  EXPECT_EQ(manager->GetDeviceName(unknown), "");
}

TEST_F(MidiDeviceManagerTest, ActivationOpensTheInputFirstAndRoutesItsInput) {
  manager->SetDeviceListener(&listener);
  ShowAll();
  Tick();
  journal.Take();
  LogCapture log;
  const auto padMessages = std::make_shared<MessageRecorder>();
  const auto keysMessages = std::make_shared<MessageRecorder>();

  EXPECT_FALSE(manager->ActivateDevice("/linux/midi/alsa/None/0&direction=in", padMessages));
  EXPECT_TRUE(log.Messages(kDevice).empty());
  ASSERT_TRUE(manager->ActivateDevice(padId, padMessages));
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"open in", "open out"}));
  ASSERT_TRUE(manager->ActivateDevice(keysId, keysMessages));
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"open in"}));
  EXPECT_EQ(log.Messages(kDevice, Severity::Info),
            (std::vector<std::string>{"Activated midi device: " + padId, "Activated midi device: " + keysId}));

  padIn->Deliver({0x90, 0x40, 0x7F});
  keysIn->Deliver({0xF8});
  EXPECT_EQ(padMessages->Messages(), (std::vector<Bytes>{{0x90, 0x40, 0x7F}}));
  EXPECT_EQ(keysMessages->Messages(), (std::vector<Bytes>{{0xF8}}));

  log.Clear();
  manager->DeactivateDevice(padId);
  manager->DeactivateDevice("/linux/midi/alsa/None/0&direction=in");
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"close in", "close out"}));
  EXPECT_EQ(log.Messages(kDevice), (std::vector<std::string>{"Deactivated midi device: " + padId}));
  padIn->Deliver({0x80, 0x40, 0x00});
  EXPECT_EQ(padMessages->Messages().size(), 1u);
}

// A failed activation closes what it opened, so the device is not left half open.
TEST_F(MidiDeviceManagerTest, AFailedActivationIsLoggedByKindAndClosesWhatItOpened) {
  manager->SetDeviceListener(&listener);
  ShowAll();
  Tick();
  const struct {
    bool inputFails;
    MidiError::Type type;
    Severity severity;
    std::string text;
    std::vector<std::string> journal;
  } cases[] = {
      {true, MidiError::Type::InvalidDevice, Severity::Warning, "Warning activating midi device: ", {"open in"}},
      {false,
       MidiError::Type::InvalidDevice,
       Severity::Warning,
       "Warning activating midi device: ",
       {"open in", "open out", "close in"}},
      {false,
       MidiError::Type::DriverError,
       Severity::Error,
       "Error activating midi device: ",
       {"open in", "open out", "close in"}},
  };
  for (const auto& c : cases) {
    journal.Take();
    padIn->openError.reset();
    padOut->openError.reset();
    (c.inputFails ? padIn->openError : padOut->openError) = MidiError("port gone", c.type);
    LogCapture log;
    velmor::testing::ErrorHookRecorder errorHook;
    const auto messages = std::make_shared<MessageRecorder>();

    EXPECT_FALSE(manager->ActivateDevice(padId, messages));
    EXPECT_EQ(log.Messages(kDevice), (std::vector<std::string>{c.text + padId + ": port gone"})) << c.text;
    EXPECT_TRUE(log.Contains(kDevice, c.severity, c.text + padId + ": port gone"));
    EXPECT_EQ(errorHook.Calls(), c.severity == Severity::Error ? 1 : 0);
    EXPECT_EQ(journal.Take(), c.journal);
    EXPECT_FALSE(padIn->IsOpen());
    padIn->Deliver({0x90, 0x40, 0x7F});
    EXPECT_TRUE(messages->Messages().empty());
  }
}

TEST_F(MidiDeviceManagerTest, SendersWarnOfFailuresAndGoQuietWhenTheDeviceIsRemoved) {
  manager->SetDeviceListener(&listener);
  ShowAll();
  Tick();
  journal.Take();
  {
    LogCapture log;
    EXPECT_EQ(manager->CreateMessageSender("/linux/midi/alsa/None/0&direction=in"), nullptr);
    EXPECT_EQ(manager->CreateMessageSender(keysId), nullptr);
    EXPECT_EQ(log.Messages(kDevice, Severity::Warning),
              (std::vector<std::string>{
                  "The MIDI device `/linux/midi/alsa/None/0&direction=in` is expected to be connected but is not",
                  "The MIDI device `" + keysId + "` is expected to have the ability to accept output"}));
  }
  auto sender = manager->CreateMessageSender(padId);
  ASSERT_NE(sender, nullptr);
  sender->Send({0x90, 0x40, 0x7F});
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"send 3"}));

  LogCapture log;
  padOut->sendError = MidiError("device unplugged", MidiError::Type::DriverError);
  EXPECT_NO_THROW(sender->Send({0xF8}));
  EXPECT_EQ(log.Messages(kDevice, Severity::Warning),
            (std::vector<std::string>{"Warning MIDI send failed on device: device unplugged"}));

  const std::weak_ptr<FakeOut> output = padOut;
  padOut.reset();
  padIn.reset();
  Show({keysIn}, {lampOut});
  Tick();
  journal.Take();
  ASSERT_TRUE(output.expired());
  log.Clear();
  sender->Send({0x90, 0x40, 0x7F});
  EXPECT_TRUE(journal.Take().empty());
  EXPECT_TRUE(log.Messages(kDevice).empty());
}

TEST_F(MidiDeviceManagerTest, DestructionStopsTheFactoryOnlyWhileAListenerIsSet) {
  manager.reset();
  EXPECT_EQ(factory->stops, 0);

  manager = std::make_unique<MidiDeviceManager>(factory);
  manager->SetDeviceListener(&listener);
  ShowAll();
  Tick();
  manager.reset();
  EXPECT_EQ(factory->stops, 1);
  EXPECT_EQ(listener.events.size(), 2u);
  // The factory outlives the manager: what it still reports goes nowhere.
  Show({keysIn}, {});
  EXPECT_EQ(listener.events.size(), 2u);
}

}  // namespace
}  // namespace velmor::tidewheel
