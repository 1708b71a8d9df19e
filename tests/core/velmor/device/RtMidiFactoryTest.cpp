#include "velmor/device/RtMidiFactory.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "ScriptedMidiFixture.h"
#include "support/WaitUntil.h"
#include "velmor/device/RtMidiConnection.h"

namespace velmor::device::midi {
namespace {

using testing::AddressOf;
using testing::MakePort;

constexpr auto kScripted = MidiApiId::Scripted;

template <class Connections>
std::vector<std::string> Addresses(const Connections& connections) {
  std::vector<std::string> addresses;
  for (const auto& connection : connections) {
    addresses.push_back(connection->GetAddress());
  }
  return addresses;
}

class RtMidiListing : public testing::ScriptedMidiTest {};

TEST_F(RtMidiListing, ListsEveryPortOfADirectionWithItsAddress) {
  const SystemPort pad = MakePort("Pad Unit", "1a2b", "1a2a", std::pair(0x0A1B, 0x0003));
  AddPort(MidiDirection::In, pad);
  AddPort(MidiDirection::Out, MakePort("Keys", "5", "4"));
  InConnections inputs;
  ASSERT_EQ(RtMidiFactory::EnumerateInputPorts(kScripted, false, inputs), ConnectionFactory::kComplete);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]->GetAddress(), "/linux/midi/alsa/Pad Unit/1a2b?pid=0003&unique_group=1a2a&vid=0a1b");
  EXPECT_EQ(inputs[0]->GetPortName(), "Pad Unit");
  EXPECT_NE(dynamic_cast<RtMidiInConnection*>(inputs[0].get()), nullptr);
  EXPECT_FALSE(inputs[0]->IsOpen());

  OutConnections outputs;
  ASSERT_EQ(RtMidiFactory::EnumerateOutputPorts(kScripted, false, outputs), ConnectionFactory::kComplete);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0]->GetPortName(), "Keys");
  EXPECT_NE(dynamic_cast<RtMidiOutConnection*>(outputs[0].get()), nullptr);
}

TEST_F(RtMidiListing, PortsWithoutUsbIdsAreListedOnlyWithIncludeAll) {
  const SystemPort pad = MakePort("Pad Unit", "1a2b", "1a2a");
  const SystemPort virtualKeys = MakePort("Virtual Keys", "78", "77", std::nullopt);
  AddPort(MidiDirection::In, virtualKeys);
  AddPort(MidiDirection::In, pad);
  InConnections inputs;
  EXPECT_EQ(RtMidiFactory::EnumerateInputPorts(kScripted, false, inputs), ConnectionFactory::kComplete);
  EXPECT_EQ(Addresses(inputs), std::vector<std::string>{AddressOf(pad)});
  EXPECT_EQ(RtMidiFactory::EnumerateInputPorts(kScripted, true, inputs), ConnectionFactory::kComplete);
  EXPECT_EQ(Addresses(inputs), (std::vector<std::string>{AddressOf(virtualKeys), AddressOf(pad)}));
}

TEST_F(RtMidiListing, NoPortIsACompleteEmptyListing) {
  InConnections inputs = {std::make_shared<RtMidiInConnection>(kScripted, "Stale", "/stale")};
  OutConnections outputs = {std::make_shared<RtMidiOutConnection>(kScripted, "Stale", "/stale")};
  EXPECT_EQ(RtMidiFactory::EnumerateInputPorts(kScripted, true, inputs), ConnectionFactory::kComplete);
  EXPECT_EQ(RtMidiFactory::EnumerateOutputPorts(kScripted, true, outputs), ConnectionFactory::kComplete);
  EXPECT_TRUE(inputs.empty());
  EXPECT_TRUE(outputs.empty());
}

TEST_F(RtMidiListing, APortNotFullyDescribedMakesTheListingIncomplete) {
  const SystemPort cases[] = {MakePort("", "1a2b", "1a2a"), MakePort("Pad Unit", "", "1a2a"),
                              MakePort("Pad Unit", "1a2b", "")};
  for (const SystemPort& port : cases) {
    SCOPED_TRACE(AddressOf(port));
    ports_.Reset();
    const SystemPort keys = MakePort("Keys", "5", "4");
    AddPort(MidiDirection::Out, keys);
    AddPort(MidiDirection::Out, port);
    OutConnections outputs;
    EXPECT_EQ(RtMidiFactory::EnumerateOutputPorts(kScripted, true, outputs), ConnectionFactory::kIncomplete);
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(RtMidiFactory::FindOutputPortNumber(kScripted, AddressOf(keys)), -1);
  }
}

TEST_F(RtMidiListing, PortNumberIsThePositionOfTheAddress) {
  const SystemPort keys = MakePort("Keys", "5", "4", std::nullopt);
  const SystemPort pad = MakePort("Pad Unit", "1a2b", "1a2a");
  AddPort(MidiDirection::In, keys);
  const auto padId = AddPort(MidiDirection::In, pad);
  AddPort(MidiDirection::Out, pad);
  EXPECT_EQ(RtMidiFactory::FindInputPortNumber(kScripted, AddressOf(pad)), 1);
  EXPECT_EQ(RtMidiFactory::FindInputPortNumber(kScripted, AddressOf(keys)), 0);
  EXPECT_EQ(RtMidiFactory::FindOutputPortNumber(kScripted, AddressOf(pad)), 0);
  EXPECT_EQ(RtMidiFactory::FindInputPortNumber(kScripted, AddressOf(MakePort("Gone", "9", "8"))), -1);
  ports_.Remove(padId);
  EXPECT_EQ(RtMidiFactory::FindInputPortNumber(kScripted, AddressOf(pad)), -1);
}

// The known-device table is process-wide: set through any factory.
TEST_F(RtMidiListing, KnownDevicesFillMissingIdsButNeverReplaceAPortsOwn) {
  RtMidiFactory factory(kScripted);
  factory.SetKnownDevices({std::make_shared<const KnownDevice>(KnownDevice{"Pad Unit", 0x0a1b, 0x0003}),
                           std::make_shared<const KnownDevice>(KnownDevice{"Keys", 0x1111, 0x2222})});
  AddPort(MidiDirection::In, MakePort("Pad Unit", "1a2b", "1a2a", std::nullopt));
  const SystemPort keys = MakePort("Keys", "5", "4", std::pair(0x0a0a, 0x0b0b));
  AddPort(MidiDirection::In, keys);
  AddPort(MidiDirection::In, MakePort("Other", "7", "6", std::nullopt));
  InConnections inputs;
  EXPECT_EQ(factory.EnumerateInputs(false, inputs), ConnectionFactory::kComplete);
  EXPECT_EQ(Addresses(inputs), (std::vector<std::string>{
                                   "/linux/midi/alsa/Pad Unit/1a2b?pid=0003&unique_group=1a2a&vid=0a1b",
                                   AddressOf(keys)}));
  factory.SetKnownDevices({});
  EXPECT_EQ(factory.EnumerateInputs(false, inputs), ConnectionFactory::kComplete);
  EXPECT_EQ(Addresses(inputs), std::vector<std::string>{AddressOf(keys)});
}

// What the listener was told: the devices present now.
class PresentDevices : public ConnectionChanged {
 public:
  void OnConnectionAdded(std::shared_ptr<Connection> connection) override {
    std::lock_guard lock(mutex_);
    present_.insert(connection->GetIdentifier());
  }
  void OnConnectionRemoved(std::shared_ptr<Connection> connection) override {
    std::lock_guard lock(mutex_);
    present_.erase(connection->GetIdentifier());
  }
  std::set<std::string> Present() const {
    std::lock_guard lock(mutex_);
    return present_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> present_;
};

TEST_F(RtMidiListing, StartedFactoryReportsDevicesAsTheyArePluggedAndUnplugged) {
  auto listener = std::make_shared<PresentDevices>();
  RtMidiFactory factory(kScripted);
  factory.SetListener(listener);
  EXPECT_TRUE(factory.Start());
  const SystemPort pad = MakePort("Pad Unit", "1a2b", "1a2a");
  AddPort(MidiDirection::In, pad);
  AddPort(MidiDirection::Out, pad);
  const std::set<std::string> plugged = {AddressOf(pad) + "&direction=duplex"};
  EXPECT_TRUE(velmor::testing::WaitUntil([&] { return listener->Present() == plugged; }, std::chrono::seconds(10)));
  ports_.Reset();
  EXPECT_TRUE(velmor::testing::WaitUntil([&] { return listener->Present().empty(); }, std::chrono::seconds(10)));
  factory.Stop();
}

}  // namespace
}  // namespace velmor::device::midi
