#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceControllerFixture.h"
#include "model/AudioDevice.h"
#include "engine/EngineConstants.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::tidewheel::engine {
namespace {

using logging::Severity;
using model::AudioDeviceActivationError;
using model::testing::kSuccess;
using velmor::testing::LogCapture;
namespace channel = logging::channel;

const std::string kOutput = "Test Output [TEST]";
const std::string kDuplex = "Test Duplex [TEST]";
const std::string kBroken = "Test Broken Output [TEST]";
const std::string kAbsent = "Test Absent [TEST]";

class DeviceControllerAudioTest : public testing::DeviceControllerFixture {
 protected:
  void Prefer(const std::string& output, double rate, std::int32_t size) {
    Setting<std::string>("PreferredAudioOutputDevice").Set(output, &caller);
    Setting<double>("PreferredAudioSampleRate").Set(rate, &caller);
    Setting<std::int32_t>("PreferredAudioBufferSize").Set(size, &caller);
  }

  std::vector<std::string> ListedIds() const {
    std::vector<std::string> ids;
    for (const model::AudioDevice* device : Devices().GetAudioDevices()) ids.push_back(device->Id().Get());
    return ids;
  }

  // The group's main audio values as one text, to compare whole states.
  std::string State() const {
    const model::Devices& d = Devices();
    std::string channels;
    for (const auto channel : d.SelectedAudioInputChannels().Get()) channels += std::to_string(channel) + ";";
    return "out=" + d.ActiveAudioOutputDevice().Get() + " in=" + d.ActiveAudioInputDevice().Get() +
           " pair=" + std::to_string(d.ActiveAudioOutputChannelPair().Get()) + " channels=" + channels +
           " rate=" + std::to_string(static_cast<int>(d.AudioSampleRate().Get())) +
           " size=" + std::to_string(d.AudioBufferSize().Get());
  }

  void ExpectLatencies() {
    ASSERT_NE(controller->GetActiveDevice(), nullptr);
    const auto& ring = *stream.OutputRing();
    EXPECT_EQ(Devices().AudioInputLatency().Get(), Devices().AudioBufferSize().Get());
    EXPECT_EQ(Devices().AudioOutputLatency().Get(), static_cast<std::int32_t>(ring.BlockFrames() * ring.PoolBlocks()));
  }
};

TEST_F(DeviceControllerAudioTest, OpensThePreferredDeviceAnswersTheCommandsAndTheNextStartRestoresTheChoice) {
  Prefer(kOutput, 48000.0, 512);
  LogCapture log;
  Start();
  const std::vector<std::string> listed = ListedIds();
  for (const auto& id : {kOutput, kDuplex, kBroken, kAbsent}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id;
  }
  EXPECT_EQ(State(), "out=" + kOutput + " in= pair=0 channels= rate=48000 size=512");
  EXPECT_EQ(Devices().AvailableSampleRates().Get(), (std::vector<double>{44100.0, 48000.0, 88200.0, 96000.0}));
  EXPECT_EQ(Devices().FindDevice(kOutput)->OutputChannels().Get(),
            (std::vector<std::string>{"Test Output 1", "Test Output 2"}));
  ExpectLatencies();
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Sample rate changed from 0 to 48000"));
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Buffer size changed from 0 to 512"));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Use Audio Device: " + kOutput});

  // The same device again: nothing is reopened.
  const device::AudioDevice* opened = controller->GetActiveDevice();
  EXPECT_EQ(SendToDevices("ActivateAudioOutputDevice", R"({"id":")" + kOutput + R"("})"), kSuccess);
  EXPECT_EQ(controller->GetActiveDevice(), opened);
  EXPECT_TRUE(log.Contains(channel::Engine, Severity::Info,
                           "Skipped reactivating device (input: , output: " + kOutput +
                               ", channel pair: 0) as its already active"));
  EXPECT_TRUE(TakeEvents().empty());

  EXPECT_EQ(SendToDevices("ActivateAudioOutputDevice", R"({"id":")" + kDuplex + R"("})"), kSuccess);
  EXPECT_EQ(SendToDevices("ActivateAudioInputDevice", R"({"id":")" + kDuplex + R"("})"), kSuccess);
  EXPECT_EQ(SendToDevices("SetSelectedAudioInputChannels", R"({"selected_channels":[0,1]})"), kSuccess);
  EXPECT_EQ(SendToDevices("SetAudioSampleRate", R"({"sample_rate":44100.0})"), kSuccess);
  EXPECT_EQ(SendToDevices("SetAudioBufferSize", R"({"buffer_size":256})"), kSuccess);
  EXPECT_EQ(SendToDevices("SetActiveAudioOutputChannelPair", R"({"channel_pair":1})"), kSuccess);
  EXPECT_EQ(State(), "out=" + kDuplex + " in=" + kDuplex + " pair=1 channels=0;1; rate=44100 size=256");
  EXPECT_EQ(controller->GetCurrentConfiguration().outputMask, std::optional<std::uint32_t>(0x3));
  ExpectLatencies();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"Use Audio Device: " + kDuplex, "Use Audio Device: " + kDuplex,
                                                    "Use Audio Input Device: " + kDuplex,
                                                    "Audio Input Channel Selected: 1,2"}));
  EXPECT_EQ(Setting<std::string>("PreferredAudioOutputDevice").Get(), kDuplex);
  EXPECT_EQ(Setting<std::string>("PreferredAudioInputDevice").Get(), kDuplex);
  EXPECT_EQ(Setting<std::vector<std::int32_t>>("PreferredAudioInputChannels").Get(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(Setting<double>("PreferredAudioSampleRate").Get(), 44100.0);
  EXPECT_EQ(Setting<std::int32_t>("PreferredAudioBufferSize").Get(), 256);
  EXPECT_EQ(Setting<std::int32_t>("PreferredAudioOutputChannelPair").Get(), 1);

  // A refused selection changes nothing.
  EXPECT_EQ(SendToDevices("SetSelectedAudioInputChannels", R"({"selected_channels":[5]})"), kSuccess);
  EXPECT_TRUE(log.Contains(channel::Model, Severity::Error, "Invalid audio input channel index: 5"));
  EXPECT_EQ(Devices().SelectedAudioInputChannels().Get(), (std::vector<std::int32_t>{0, 1}));

  int deactivations = 0;
  auto handle = Devices().OnAudioDeviceDeactivated.Add([&] { ++deactivations; }, nullptr);
  EXPECT_EQ(SendToDevices("DeactivateAudioDevice"), kSuccess);
  EXPECT_EQ(controller->GetActiveDevice(), nullptr);
  EXPECT_EQ(deactivations, 1);
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info, "Deactivated audio device: " + kDuplex));
  EXPECT_EQ(Devices().ActiveAudioOutputDevice().Get(), kDuplex);  // the values stay
  EXPECT_EQ(SendToDevices("SetAudioSampleRate", R"({"sample_rate":48000.0})"), kSuccess);
  EXPECT_TRUE(log.Contains(channel::Engine, Severity::Warning,
                           "Tried to set the sample rate without an active output device"));

  handle.reset();
  Restart();
  EXPECT_EQ(State(), "out=" + kDuplex + " in=" + kDuplex + " pair=1 channels=0;1; rate=44100 size=256");
  EXPECT_EQ(application->GetChildCount("devices"), 1u);
  controller.reset();
  EXPECT_EQ(application->GetChildCount("devices"), 0u);
}

TEST_F(DeviceControllerAudioTest, AFailedSwitchKeepsThePreviousDeviceAndStillReportsTheFailure) {
  const struct {
    std::string id;
    AudioDeviceActivationError error;
  } cases[] = {{kBroken, AudioDeviceActivationError::ActivationFailed},
               {kAbsent, AudioDeviceActivationError::DeviceNotConnected}};
  Prefer(kDuplex, 48000.0, 256);
  Start();
  ASSERT_EQ(SendToDevices("ActivateAudioInputDevice", R"({"id":")" + kDuplex + R"("})"), kSuccess);
  ASSERT_EQ(SendToDevices("SetSelectedAudioInputChannels", R"({"selected_channels":[1]})"), kSuccess);
  const std::string before = State();
  ASSERT_EQ(before, "out=" + kDuplex + " in=" + kDuplex + " pair=0 channels=1; rate=48000 size=256");
  std::vector<AudioDeviceActivationError> reported;
  const auto handle = Devices().OnAudioOutputDeviceActivationFailed.Add(
      [&](AudioDeviceActivationError error) { reported.push_back(error); }, nullptr);
  for (const auto& test : cases) {
    reported.clear();
    EXPECT_EQ(controller->ActivateAudioOutputDevice(test.id), test.error) << test.id;
    EXPECT_EQ(reported, std::vector<AudioDeviceActivationError>{test.error}) << test.id;
    EXPECT_EQ(State(), before) << test.id;
    EXPECT_NE(controller->GetActiveDevice(), nullptr);
    EXPECT_EQ(Setting<std::string>("PreferredAudioOutputDevice").Get(), kDuplex);
  }
}

TEST_F(DeviceControllerAudioTest, UnpluggingTheActiveDeviceFallsBackAndPluggingItInAgainReturnsToIt) {
  if (audioDevices->DefaultOutputId() != kOutput) GTEST_SKIP() << "the system has a default output of its own";
  Prefer(kDuplex, 44100.0, 256);
  Start();
  ASSERT_EQ(Devices().ActiveAudioOutputDevice().Get(), kDuplex);
  device::UnplugTestDevice("Test Duplex");
  ASSERT_TRUE(velmor::testing::WaitUntil([&] {
    audioDevices->ProcessChanges();
    return Devices().FindDevice(kDuplex) == nullptr;
  }));
  EXPECT_EQ(Devices().ActiveAudioOutputDevice().Get(), kOutput);
  device::PlugTestDevice("Test Duplex", device::AudioDeviceKind::InputOutput);
  ASSERT_TRUE(velmor::testing::WaitUntil([&] {
    audioDevices->ProcessChanges();
    return Devices().FindDevice(kDuplex) != nullptr;
  }));
  EXPECT_EQ(Devices().ActiveAudioOutputDevice().Get(), kDuplex);
  EXPECT_EQ(Setting<std::string>("PreferredAudioOutputDevice").Get(), kDuplex);

  // Choosing the system default remembers no device, so a later start follows the default.
  EXPECT_EQ(SendToDevices("ActivateAudioOutputDevice", R"({"id":")" + kOutput + R"("})"), kSuccess);
  EXPECT_EQ(Devices().ActiveAudioOutputDevice().Get(), kOutput);
  EXPECT_EQ(Setting<std::string>("PreferredAudioOutputDevice").Get(), "");
}

TEST_F(DeviceControllerAudioTest, TheSecondaryOutputWaitsForADeviceAndStopsWhenSwitchedOff) {
  if (audioDevices->DefaultOutputId() != kOutput) GTEST_SKIP() << "the system has a default output of its own";
  Setting<bool>("SecondaryAudioOutputEnabled").Set(true, &caller);
  LogCapture log;
  Start();
  EXPECT_EQ(log.Messages(channel::Engine, Severity::Warning),
            std::vector<std::string>{"Cannot activate secondary audio device without active device manager"});
  EXPECT_TRUE(log.Contains(channel::Audio, Severity::Info, "Activating secondary audio output"));
  EXPECT_EQ(Devices().ActiveAudioOutputDevice().Get(), kOutput);
  EXPECT_FALSE(secondary.IsActive());

  log.Clear();
  Setting<bool>("SecondaryAudioOutputEnabled").Set(false, &caller);
  // The waiting request is dropped, so the device would not open when it appears.
  EXPECT_TRUE(log.Contains(channel::Device, Severity::Info,
                           "Deactivated audio device: " + std::string(SECONDARY_AUDIO_OUTPUT_DEVICE_ID)));
}

}  // namespace
}  // namespace velmor::tidewheel::engine
