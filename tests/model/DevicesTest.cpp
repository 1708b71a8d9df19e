#include "model/Devices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/AudioDevice.h"
#include "GroupCommand.h"
#include "RecordingUsageEvents.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {
namespace {

using data::CommandResponse;
using logging::Severity;
namespace channel = logging::channel;

std::string Join(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
  return "[" + text + "]";
}

// Records every call as text, as the device controller and the view would receive it.
class RecordingDevices : public Devices::DevicesInterface, public Devices::VirtualDevicesInterface {
 public:
  std::optional<AudioDeviceActivationError> ActivateAudioOutputDevice(const std::string& id) override {
    calls.push_back("ActivateAudioOutputDevice(" + id + ")");
    return AudioDeviceActivationError::ActivationFailed;
  }
  std::optional<AudioDeviceActivationError> ActivateAudioInputDevice(const std::string& id) override {
    calls.push_back("ActivateAudioInputDevice(" + id + ")");
    return std::nullopt;
  }
  void DeactivateAudioDevice() override { calls.push_back("DeactivateAudioDevice()"); }
  void SetAudioSampleRate(double rate) override { calls.push_back("SetAudioSampleRate(" + std::to_string(rate) + ")"); }
  void SetAudioBufferSize(std::int32_t size) override {
    calls.push_back("SetAudioBufferSize(" + std::to_string(size) + ")");
  }
  void SetActiveAudioOutputChannelPair(std::int32_t pair) override {
    calls.push_back("SetActiveAudioOutputChannelPair(" + std::to_string(pair) + ")");
  }
  void SetSelectedAudioInputChannels(const std::vector<std::int32_t>& channels) override {
    calls.push_back("SetSelectedAudioInputChannels(" + Join(channels) + ")");
  }
  void OpenDriverControlPanel() override { calls.push_back("OpenDriverControlPanel()"); }
  void ActivateMidiDevice(const std::string& id) override { calls.push_back("ActivateMidiDevice(" + id + ")"); }
  void DeactivateMidiDevice(const std::string& id) override { calls.push_back("DeactivateMidiDevice(" + id + ")"); }
  void InstallVirtualAudioDevice() override { calls.push_back("InstallVirtualAudioDevice()"); }

  std::vector<std::string> calls;
};

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices_.SetControllerInterface<Devices::DevicesInterface>(&recorder_);
    devices_.SetControllerInterface<Devices::VirtualDevicesInterface>(&recorder_);
  }

  CommandResponse Send(const std::string& name, const std::string& parameters) {
    return testing::SendToGroup(devices_, name, parameters, caller_);
  }

  Devices devices_;
  RecordingDevices recorder_;
  data::CallerID caller_;
};

TEST_F(DevicesTest, CommandsCheckTheirParameterAndCallTheInterface) {
  const struct {
    const char* command;
    const char* parameters;
    const char* error;  // null: SUCCESS
    const char* call;   // null: nothing called
  } cases[] = {
      // The activation result is not the command's: failures reach observers through the lists.
      {"ActivateAudioOutputDevice", R"({"id":"out"})", nullptr, "ActivateAudioOutputDevice(out)"},
      {"ActivateAudioOutputDevice", R"({"id":3})", "ActivateAudioOutputDevice command has to specify the audio device to activate", nullptr},
      {"ActivateAudioInputDevice", R"({"id":""})", nullptr, "ActivateAudioInputDevice()"},
      {"ActivateAudioInputDevice", "{}", "ActivateAudioInputDevice command has to specify the audio device to activate", nullptr},
      {"DeactivateAudioDevice", "{}", nullptr, "DeactivateAudioDevice()"},
      {"DeactivateAudioDevice", R"({"id":"x"})", nullptr, "DeactivateAudioDevice()"},
      {"SetAudioSampleRate", R"({"sample_rate":48000})", nullptr, "SetAudioSampleRate(48000.000000)"},
      {"SetAudioSampleRate", R"({"sample_rate":44100.5})", nullptr, "SetAudioSampleRate(44100.500000)"},
      {"SetAudioSampleRate", R"({"sample_rate":"48000"})", "SetAudioSampleRate command has to specify the sample rate", nullptr},
      {"SetAudioSampleRate", R"({"sample_rate":5000000000})", "SetAudioSampleRate command has to specify the sample rate", nullptr},
      {"SetAudioBufferSize", R"({"buffer_size":256})", nullptr, "SetAudioBufferSize(256)"},
      {"SetAudioBufferSize", R"({"buffer_size":256.0})", "SetAudioBufferSize command has to specify the buffer size", nullptr},
      {"SetActiveAudioOutputChannelPair", R"({"channel_pair":1})", nullptr, "SetActiveAudioOutputChannelPair(1)"},
      {"SetActiveAudioOutputChannelPair", "{}", "SetActiveAudioOutputChannelPair command has to specify the channel pair", nullptr},
      {"SetSelectedAudioInputChannels", R"({"selected_channels":[]})", nullptr, "SetSelectedAudioInputChannels([])"},
      // Indices are checked behind the interface.
      {"SetSelectedAudioInputChannels", R"({"selected_channels":[5]})", nullptr, "SetSelectedAudioInputChannels([5])"},
      {"SetSelectedAudioInputChannels", R"({"selected_channels":[0,1,2]})",
       "SetSelectedAudioInputChannels command accepts a maximum of two selected input channels at a time", nullptr},
      {"SetSelectedAudioInputChannels", R"({"selected_channels":1})", "SetSelectedAudioInputChannels command has to specify selected_channels", nullptr},
      {"OpenDriverControlPanel", "{}", nullptr, "OpenDriverControlPanel()"},
      {"InstallVirtualAudioDevice", "{}", nullptr, "InstallVirtualAudioDevice()"},
      {"ActivateMidiDevice", R"({"id":"m"})", nullptr, "ActivateMidiDevice(m)"},
      {"ActivateMidiDevice", "{}", "ActivateMidiDevice command has to specify the midi device to activate", nullptr},
      {"DeactivateMidiDevice", R"({"id":"m"})", nullptr, "DeactivateMidiDevice(m)"},
      {"DeactivateMidiDevice", R"({"id":true})", "DeactivateMidiDevice command has to specify the midi device to deactivate", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.parameters);
    recorder_.calls.clear();
    velmor::testing::LogCapture log;
    const CommandResponse response = Send(c.command, c.parameters);
    if (c.error == nullptr) {
      EXPECT_EQ(response.type, CommandResponse::SUCCESS);
      EXPECT_EQ(response.error, "");
      EXPECT_EQ(recorder_.calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_EQ(response.type, CommandResponse::INVALID_COMMAND);
      EXPECT_EQ(response.error, c.error);
      EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, std::string("Command response error (code 1): ") + c.error));
      EXPECT_TRUE(recorder_.calls.empty());
    }
  }
}

TEST_F(DevicesTest, CommandWithoutItsControllerIsRefused) {
  devices_.RemoveControllerInterface<Devices::VirtualDevicesInterface>(&recorder_);
  const CommandResponse response = Send("InstallVirtualAudioDevice", "{}");
  EXPECT_EQ(response.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(response.error, "No device controller is attached");
  EXPECT_EQ(Send("OpenDriverControlPanel", "{}").type, CommandResponse::SUCCESS);
  EXPECT_EQ(recorder_.calls, std::vector<std::string>{"OpenDriverControlPanel()"});
}

TEST_F(DevicesTest, ChannelSelectionIsCheckedAgainstTheActiveInputDevice) {
  using Indices = std::vector<std::int32_t>;
  // Without an active input device only the empty selection passes, silently.
  velmor::testing::LogCapture quiet;
  EXPECT_TRUE(devices_.IsValidInputChannelSelection({}));
  EXPECT_FALSE(devices_.IsValidInputChannelSelection({0}));
  EXPECT_TRUE(quiet.Messages(channel::Model).empty());

  devices_.AddAudioDevice("other", "Other", "WASAPI", true, true, {"L"}, {"L", "R"}, caller_);
  devices_.AddAudioDevice("in", "Input", "WASAPI", true, false, {"1", "2"}, {}, caller_);
  devices_.ActiveAudioInputDevice().Set("in", &caller_);
  for (const Indices& valid : {Indices{}, Indices{0}, Indices{1}, Indices{0, 1}, Indices{1, 0}, Indices{0, 0}}) {
    EXPECT_TRUE(devices_.IsValidInputChannelSelection(valid)) << Join(valid);
  }
  const struct {
    Indices channels;
    const char* message;
  } refused[] = {
      {{2}, "Invalid audio input channel index: 2"},
      {{-1}, "Invalid audio input channel index: -1"},
      {{0, 7, 9}, "Invalid audio input channel index: 7"},
      {{0, 1, 0}, "You can't specify more than 2 audio input channels to select"},
  };
  for (const auto& c : refused) {
    velmor::testing::LogCapture log;
    EXPECT_FALSE(devices_.IsValidInputChannelSelection(c.channels)) << Join(c.channels);
    EXPECT_EQ(log.Messages(channel::Model, Severity::Error), std::vector<std::string>{c.message});
  }
}

TEST_F(DevicesTest, AddedDevicesKeepArrivalOrderAndStayOutOfTheUndoList) {
  data::DataRegistry registry("devices test");
  registry.EnableUndo();
  devices_.SetRegistry(&registry);
  data::ActionList& undo = *registry.GetActionList();

  devices_.AddAudioDevice("a", "Speakers", "ASIO", false, true, {}, {"L", "R"}, caller_);
  devices_.AddMidiDevice("m1", "Pads", true, caller_);
  devices_.AddAudioDevice("b", "Mic", "WASAPI", true, false, {"Mono"}, {}, caller_);
  {
    // A suspension made by the caller outlives the addition.
    data::ActionList::ScopedSuspend suspended(&undo);
    devices_.AddMidiDevice("m2", "Keys", false, caller_);
    EXPECT_TRUE(undo.IsSuspended());
  }
  EXPECT_FALSE(undo.IsSuspended());
  EXPECT_EQ(undo.GetHistorySize(), 0u);

  const auto audio = devices_.GetAudioDevices();
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0]->Id().Get(), "a");
  EXPECT_EQ(audio[0]->Type().Get(), "ASIO");
  EXPECT_TRUE(audio[0]->OutputSupported().Get());
  EXPECT_EQ(audio[0]->OutputChannels().Get(), (std::vector<std::string>{"L", "R"}));
  EXPECT_EQ(audio[1]->InputChannels().Get(), std::vector<std::string>{"Mono"});
  const auto midi = devices_.GetMidiDevices();
  ASSERT_EQ(midi.size(), 2u);
  EXPECT_EQ(midi[0]->Name().Get(), "Pads");
  EXPECT_TRUE(midi[0]->Blocked().Get());
  EXPECT_EQ(midi[1]->Id().Get(), "m2");
  EXPECT_EQ(devices_.FindDevice("b"), audio[1]);
  EXPECT_EQ(devices_.FindDevice("m1"), nullptr);
  EXPECT_EQ(devices_.FindDevice(""), nullptr);

  devices_.RemoveAllChildren(nullptr);
  devices_.SetRegistry(nullptr);
}

TEST_F(DevicesTest, EveryAddedMidiDeviceIsReportedAsAConnection) {
  auto events = std::make_shared<analytics::testing::RecordingUsageEvents>();
  analytics::SetUsageEvents(events);
  devices_.AddMidiDevice("m1", "Pads & Keys", true, caller_);
  analytics::SetUsageEvents(nullptr);
  devices_.AddMidiDevice("m2", "After shut-down", false, caller_);

  EXPECT_EQ(events->Events(),
            (std::vector<analytics::testing::Event>{{"Connection", "Connect MIDI Device", "Pads & Keys", -1}}));
  EXPECT_EQ(devices_.GetMidiDevices().size(), 2u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
