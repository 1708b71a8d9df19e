#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceControllerFixture.h"
#include "model/AudioDevice.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

namespace velmor::tidewheel::engine {
namespace {

using device::midi::MidiDirection;
using device::midi::ScriptedMidiPorts;
using logging::Severity;
using model::testing::kSuccess;
using velmor::testing::LogCapture;
namespace channel = logging::channel;

using Ids = std::vector<std::string>;

// The notes an input processor heard.
class Notes : public control::InputEventProcessor {
 public:
  void NoteOn(control::TimeStamp, int note, control::Velocity) override { heard.push_back(note); }
  std::vector<int> heard;  // read after the input thread is done
};

class DeviceControllerMidiTest : public testing::DeviceControllerFixture {
 protected:
  DeviceControllerMidiTest() {
    auto& ports = ScriptedMidiPorts::Get();
    padIn = ports.Add(MidiDirection::In, {"Pad Unit", "1a2a", "1a2b", std::pair(0x0A1B, 0x0003)});
    ports.Add(MidiDirection::Out, {"Pad Unit", "1a2a", "1a2c", std::pair(0x0A1B, 0x0003)});
    ports.Add(MidiDirection::In, {"Rane Sixty-Two", "2b2b", "2b2c", std::nullopt});
    ports.Add(MidiDirection::In, {"Mixer", "3c3c", "3c3d", std::pair(0x15E4, 0x8008)});
  }

  // Ticks the MIDI device manager until the group lists `count` MIDI devices.
  void TickUntilListed(std::size_t count) {
    ASSERT_TRUE(velmor::testing::WaitUntil([&] {
      midi.ProcessConnectionEvents();
      return Devices().GetMidiDevices().size() == count;
    }));
  }

  // The listed device of that name: its identifier and whether it is blocked.
  std::pair<std::string, bool> Listed(const std::string& name) const {
    for (const model::MidiDevice* device : Devices().GetMidiDevices()) {
      if (device->Name().Get() == name) return {device->Id().Get(), device->Blocked().Get()};
    }
    ADD_FAILURE() << name << " is not listed";
    return {};
  }

  Ids SwitchedOff() const { return Setting<Ids>("DeactivatedMidiDeviceIds").Get(); }

  ScriptedMidiPorts::PortId padIn = 0;
};

TEST_F(DeviceControllerMidiTest, ActivatesAllButBlockedDevicesAndKeepsTheUsersChoiceAcrossStarts) {
  LogCapture log;
  Start();
  TickUntilListed(3);
  const auto [pad, padBlocked] = Listed("Pad Unit");
  const auto [rane, raneBlocked] = Listed("Rane Sixty-Two");
  const auto [mixer, mixerBlocked] = Listed("Mixer");
  EXPECT_EQ((std::vector<bool>{padBlocked, raneBlocked, mixerBlocked}), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Devices().ActiveMidiDevices().Get(), Ids{pad});
  const auto events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Connect MIDI Device: Rane Sixty-Two"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Use MIDI Device: Pad Unit"), 1);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.find("MIDI") != e.npos; }), 4)
      << ::testing::PrintToString(events);

  // The control map plays the device as a keyboard, and every message marks activity.
  Notes notes;
  inputEvents.AddProcessor(&notes);
  ScriptedMidiPorts::Get().Inject(padIn, 0.0, {0x90, 64, 100});
  ScriptedMidiPorts::Get().Inject(padIn, 0.0, {0xF8});
  EXPECT_TRUE(velmor::testing::WaitUntil([&] { return midiActivity.load() == 2; }));
  inputEvents.RemoveProcessor(&notes);
  EXPECT_EQ(notes.heard, std::vector<int>{64});

  // Explicit activation of a blocked device opens no port.
  log.Clear();
  EXPECT_EQ(SendToDevices("ActivateMidiDevice", R"({"id":")" + rane + R"("})"), kSuccess);
  EXPECT_EQ(log.Messages(channel::Device), std::vector<std::string>{"Attempting to activate a blocked midi device: " + rane});
  EXPECT_EQ(Devices().ActiveMidiDevices().Get(), Ids{pad});

  EXPECT_EQ(SendToDevices("DeactivateMidiDevice", R"({"id":")" + pad + R"("})"), kSuccess);
  EXPECT_TRUE(Devices().ActiveMidiDevices().Get().empty());
  EXPECT_EQ(SwitchedOff(), Ids{pad});
  log.Clear();
  EXPECT_EQ(SendToDevices("DeactivateMidiDevice", R"({"id":")" + pad + R"("})"), kSuccess);
  EXPECT_EQ(log.Messages(channel::Device, Severity::Error),
            std::vector<std::string>{"Deactivating a non active midi device: " + pad});
  EXPECT_EQ(SwitchedOff(), Ids{pad});

  Restart();
  TickUntilListed(3);
  EXPECT_TRUE(Devices().ActiveMidiDevices().Get().empty());
  EXPECT_EQ(SendToDevices("ActivateMidiDevice", R"({"id":")" + pad + R"("})"), kSuccess);
  EXPECT_EQ(Devices().ActiveMidiDevices().Get(), Ids{pad});
  EXPECT_TRUE(SwitchedOff().empty());
  log.Clear();
  EXPECT_EQ(SendToDevices("ActivateMidiDevice", R"({"id":")" + pad + R"("})"), kSuccess);
  EXPECT_EQ(log.Messages(channel::Device, Severity::Error),
            std::vector<std::string>{"Activating an already active midi device: " + pad});
}

TEST_F(DeviceControllerMidiTest, ADeviceThatDisappearsIsAlsoDeactivatedInTheManager) {
  Start();
  TickUntilListed(3);
  const std::string pad = Listed("Pad Unit").first;
  ASSERT_EQ(Devices().ActiveMidiDevices().Get(), Ids{pad});
  LogCapture log;
  ScriptedMidiPorts::Get().Remove(padIn);
  TickUntilListed(2);
  EXPECT_TRUE(Devices().ActiveMidiDevices().Get().empty());
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Deactivated midi device: " + pad));
  // Unplugging is not the user's choice: the device comes back when it is plugged in again.
  EXPECT_TRUE(SwitchedOff().empty());
}

}  // namespace
}  // namespace velmor::tidewheel::engine
