#include "velmor/device/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DeviceTestSupport.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::device {
namespace {

using logging::Severity;
using velmor::testing::LogCapture;
using velmor::testing::WaitUntil;

class AudioDeviceTest : public ::testing::Test {
 protected:
  std::unique_ptr<AudioDevice> Create(const std::string& input, const std::string& output) {
    AudioDeviceManager::Creation created = manager_->CreateDevice(input, output, &listener_);
    EXPECT_EQ(created.code, 0) << created.error;
    return std::move(created.device);
  }

  testing::ScopedJuce juce_;
  std::unique_ptr<AudioDeviceManager> manager_ = testing::MakeManagerWithTestDevices();
  testing::RecordingDeviceListener listener_;
  testing::FakeEngine engine_;
  AudioDeviceStream stream_{engine_};
};

TEST_F(AudioDeviceTest, ActivateTellsTheListenerTheChosenConfigurationBeforeReturning) {
  auto device = Create("", "Test Output [TEST]");
  ASSERT_TRUE(device->Activate(44100, 256, std::nullopt, std::nullopt, stream_));
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"rate:44100", "size:256", "rates", "sizes"}));
  EXPECT_EQ(listener_.availableRates, (std::vector<double>{44100, 48000, 88200, 96000}));
  EXPECT_EQ(listener_.availableSizes, (std::vector<int>{32, 64, 128, 256, 512, 1024, 2048}));
}

TEST_F(AudioDeviceTest, ActivateFallsBackToTheNearestSupportedRateAndSize) {
  struct Case {
    double rate;
    int size;
    double chosenRate;
    int chosenSize;
  };
  for (const Case& c : {Case{22050, 300, 44100, 256}, Case{90000, 1800, 88200, 2048}, Case{48000, 64, 48000, 64}}) {
    auto device = Create("", "Test Output [TEST]");
    ASSERT_TRUE(device->Activate(c.rate, c.size, std::nullopt, ChannelPairMask(1), stream_));
    AudioDeviceConfiguration expected{"", "Test Output [TEST]", c.chosenRate, c.chosenSize, std::nullopt, 3u};
    EXPECT_EQ(device->GetConfiguration(), expected);
    EXPECT_EQ(device->GetSampleRate(), c.chosenRate);
    EXPECT_EQ(device->GetBufferSize(), c.chosenSize);
  }
}

TEST_F(AudioDeviceTest, ABrokenDeviceRefusesToActivateWithAWarning) {
  LogCapture log;
  auto device = Create("", "Test Broken Output [TEST]");
  EXPECT_FALSE(device->Activate(44100, 256, std::nullopt, std::nullopt, stream_));
  EXPECT_TRUE(listener_.calls.empty());
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Warning,
                           "Failed to open audio device Test Broken Output [TEST]: The device failed to open."));
}

TEST_F(AudioDeviceTest, ReportsLatenciesInputLevelsAndTheMissingControlPanel) {
  auto device = Create("Test Input [TEST]", "Test Output [TEST]");
  ASSERT_TRUE(device->Activate(48000, 256, std::nullopt, std::nullopt, stream_));
  EXPECT_EQ(device->GetOutputLatency(48000), 0);
  EXPECT_EQ(device->GetInputLatency(static_cast<int>(stream_.BufferedInputFrames())), 256);
  // One level per open input; the device may already have called back, so only once it has
  // are the levels the input's.
  EXPECT_EQ(device->GetInputLevels().size(), 2u);
  ASSERT_TRUE(WaitUntil([&] { return engine_.processCalls.load() > 2; }));
  const std::vector<float> levels = device->GetInputLevels();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(levels[0], 0.5f, 0.01f);
  LogCapture log;
  device->OpenDriverControlPanel();
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Info,
                           "Attempted to open driver control panel but it's not available"));
}

TEST_F(AudioDeviceTest, AnUnpluggedDeviceStopsAndIsReportedGone) {
  testing::RecordingManagerListener managerListener;
  manager_->AddListener(&managerListener);
  // On a machine without a sound card the test output is also the default output.
  const bool isDefault = manager_->DefaultOutputId() == "Test Output [TEST]";
  auto device = Create("", "Test Output [TEST]");
  ASSERT_TRUE(device->Activate(48000, 64, std::nullopt, std::nullopt, stream_));
  LogCapture log;
  UnplugTestDevice("Test Output");
  managerListener.events.clear();
  manager_->ProcessChanges();
  std::vector<std::string> expected{"disconnected:Test Output [TEST]"};
  if (isDefault) expected.push_back("default:");
  EXPECT_EQ(managerListener.events, expected);
  ASSERT_TRUE(WaitUntil([&] {
    device->Update();
    return log.Contains(logging::channel::Device, Severity::Warning,
                        "Audio device stopped unexpectedly: Test Output [TEST]");
  }));
  managerListener.events.clear();
  PlugTestDevice("Test Output", AudioDeviceKind::Output);
  manager_->ProcessChanges();
  expected = {"connected:Test Output [TEST]"};
  if (isDefault) expected.push_back("default:Test Output [TEST]");
  EXPECT_EQ(managerListener.events, expected);
  device.reset();
  EXPECT_EQ(engine_.stopped.load(), 1);
  manager_->RemoveListener(&managerListener);
}

// A callback that overruns by several periods makes the test device skip ahead, and the
// wrapper counts the skip as a dropout of the stream. The engine never pushes, so the stream's
// own ring never runs dry: every dropout here is one the device reported.
TEST_F(AudioDeviceTest, ACallbackThatRunsLateIsADropoutTheDeviceReports) {
  engine_.onProcess = [this](audio::ChannelSet&, audio::ChannelSet&) {
    // 64 frames at 48 kHz are 1.33 ms: one stall of 10 ms is late by far more than a period.
    if (engine_.processCalls.load() == 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  auto device = Create("", "Test Output [TEST]");
  ASSERT_TRUE(device->Activate(48000, 64, std::nullopt, std::nullopt, stream_));
  ASSERT_TRUE(WaitUntil([&] { return stream_.GetMetrics().dropoutCount > 0; }));
}

TEST(AudioDeviceConfiguration, PairMasksAndEqualityThatSeesMaskPresence) {
  EXPECT_EQ(ChannelPairMask(0), std::nullopt);
  EXPECT_EQ(ChannelPairMask(1), 0x3u);
  EXPECT_EQ(ChannelPairMask(3), 0x30u);
  EXPECT_EQ(ChannelPairMask(16), 0xC0000000u);
  EXPECT_EQ(ChannelPairMask(17), 0x3u);
  AudioDeviceConfiguration a{"", "o", 44100, 256, std::nullopt, 0u};
  AudioDeviceConfiguration b{"", "o", 44100, 256, std::nullopt, std::nullopt};
  EXPECT_NE(a, b);
  b.outputMask = 0u;
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace velmor::device
