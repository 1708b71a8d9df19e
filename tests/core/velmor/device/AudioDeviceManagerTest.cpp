#include "velmor/device/AudioDeviceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <shared_mutex>

#include "DeviceTestSupport.h"
#include "support/LogCapture.h"
#include "velmor/device/DeviceLock.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::device {
namespace {

using testing::RecordingManagerListener;

class AudioDeviceManagerTest : public ::testing::Test {
 protected:
  testing::ScopedJuce juce_;
  std::unique_ptr<AudioDeviceManager> manager_ = testing::MakeManagerWithTestDevices();
};

std::vector<AudioDeviceManager::Device> OfType(const std::vector<AudioDeviceManager::Device>& devices,
                                               const std::string& type) {
  std::vector<AudioDeviceManager::Device> result;
  std::copy_if(devices.begin(), devices.end(), std::back_inserter(result),
               [&](const auto& d) { return d.typeName == type; });
  return result;
}

bool HasAlsaOutput(AudioDeviceManager& manager) {
  const auto alsa = OfType(manager.Devices(), "ALSA");
  return std::any_of(alsa.begin(), alsa.end(), [](const auto& d) { return d.kind != AudioDeviceKind::Input; });
}

TEST_F(AudioDeviceManagerTest, ListsTheTestDevicesWithTheirKindsAndTellsANewListenerOfEveryDevice) {
  std::map<std::string, AudioDeviceKind> listed;
  for (const auto& d : OfType(manager_->Devices(), "TEST")) listed.emplace(d.id, d.kind);
  const std::map<std::string, AudioDeviceKind> expected = {
      {"Test Output [TEST]", AudioDeviceKind::Output},
      {"Test Input [TEST]", AudioDeviceKind::Input},
      {"Test Duplex [TEST]", AudioDeviceKind::InputOutput},
      {"Test Absent [TEST]", AudioDeviceKind::AbsentHardware},
      {"Test Broken Output [TEST]", AudioDeviceKind::Output},
  };
  EXPECT_EQ(listed, expected);
  if (!HasAlsaOutput(*manager_)) {
    EXPECT_EQ(manager_->DefaultOutputId(), "Test Output [TEST]");
  }

  RecordingManagerListener listener;
  manager_->AddListener(&listener);
  EXPECT_EQ(listener.events.size(), manager_->Devices().size());
  EXPECT_NE(std::find(listener.events.begin(), listener.events.end(), "connected:Test Duplex [TEST]"),
            listener.events.end());
  EXPECT_EQ(manager_->GetOutputChannelNames("Test Duplex [TEST]"),
            (std::vector<std::string>{"Test Duplex 1", "Test Duplex 2"}));
  EXPECT_EQ(manager_->GetInputChannelNames("Test Input [TEST]"),
            (std::vector<std::string>{"Test Input 1", "Test Input 2"}));
  EXPECT_TRUE(manager_->GetOutputChannelNames("nope [TEST]").empty());
  manager_->RemoveListener(&listener);
}

TEST_F(AudioDeviceManagerTest, WithoutTheTestTypeListsOnlyPlatformDevices) {
  AudioDeviceManager platformOnly({});
  for (const auto& d : platformOnly.Devices()) EXPECT_TRUE(d.typeName == "ALSA" || d.typeName == "JACK") << d.id;
  EXPECT_EQ(platformOnly.DefaultOutputId().find("[TEST]"), std::string::npos);
}

TEST_F(AudioDeviceManagerTest, CreateDeviceAnswersWithTheSpecifiedCodesAndTexts) {
  struct Case {
    std::string input, output;
    int code;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "Test Output [TEST]", 0, ""},
      {"Test Input [TEST]", "Test Output [TEST]", 0, ""},
      {"Test Output [TEST]", "Test Output [TEST]", 2, "Input device does not support input."},
      {"", "Test Input [TEST]", 2, "Output device does not support output."},
      {"", "nope [TEST]", 2, "Unknown device."},
      {"x [ALSA]", "Test Output [TEST]", 2, "Input and output have different device types."},
      {"", "Test Absent [TEST]", 1, "Output ASIO device is not connected."},
      {"Test Absent [TEST]", "", 1, "Input ASIO device is not connected."},
      {"", "", 2, "Device does not support input or output."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " / " + c.output);
    velmor::testing::LogCapture log;
    AudioDeviceManager::Creation created = manager_->CreateDevice(c.input, c.output, nullptr);
    EXPECT_EQ(created.code, c.code);
    EXPECT_EQ(created.error, c.error);
    EXPECT_EQ(created.device != nullptr, c.code == 0);
    const auto lines = log.Messages(logging::channel::Device);
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("Failed to create device. ", 0) == 0 && line.find("'" + c.input + "'") != std::string::npos &&
             line.find("'" + c.output + "'") != std::string::npos;
    });
    EXPECT_EQ(logged, c.code != 0);
  }
}

// Identifiers come from settings and drivers: one with a line break cannot forge a log line.
TEST_F(AudioDeviceManagerTest, AnIdentifierWithALineBreakStaysOnItsLogLine) {
  velmor::testing::LogCapture log;
  EXPECT_EQ(manager_->CreateDevice("", "nope\nFailed to create device. [TEST]", nullptr).code, 2);
  EXPECT_EQ(log.Messages(logging::channel::Device),
            (std::vector<std::string>{"Failed to create device. Input: '', output: "
                                      "'nope\\x0AFailed to create device. [TEST]': Unknown device."}));
}

TEST_F(AudioDeviceManagerTest, CreateDeviceWaitsForASharedHolderOfTheDeviceLock) {
  manager_->Devices();
  std::shared_lock sending(DeviceLock::Get());
  auto created = std::async(std::launch::async, [&] { return manager_->CreateDevice("", "Test Output [TEST]", nullptr); });
  EXPECT_EQ(created.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  sending.unlock();
  EXPECT_EQ(created.get().code, 0);
}

TEST_F(AudioDeviceManagerTest, ReportsUnpluggedAndPluggedTestDevicesAtTheNextChangeProcessing) {
  RecordingManagerListener listener;
  manager_->AddListener(&listener);
  listener.events.clear();
  UnplugTestDevice("Test Duplex");
  EXPECT_TRUE(listener.events.empty());
  manager_->ProcessChanges();
  EXPECT_EQ(listener.events, std::vector<std::string>{"disconnected:Test Duplex [TEST]"});
  listener.events.clear();
  PlugTestDevice("Test Duplex", AudioDeviceKind::InputOutput);
  manager_->ProcessChanges();
  EXPECT_EQ(listener.events, std::vector<std::string>{"connected:Test Duplex [TEST]"});
  manager_->RemoveListener(&listener);
}

TEST_F(AudioDeviceManagerTest, TellsListenersOfEveryDeviceWhenDestroyedAndSurvivesAListenerThatDestroysIt) {
  RecordingManagerListener listener;
  manager_->AddListener(&listener);
  listener.events.clear();
  const std::size_t devices = manager_->Devices().size();
  manager_.reset();
  EXPECT_EQ(listener.events.size(), devices);

  // A listener that leaves while the destructor tells it: the rest are still told of everything.
  struct Leaver : RecordingManagerListener {
    AudioDeviceManager* manager = nullptr;
    void OnDeviceDisconnected(const std::string& id) override {
      RecordingManagerListener::OnDeviceDisconnected(id);
      manager->RemoveListener(this);
    }
  };
  manager_ = testing::MakeManagerWithTestDevices();
  Leaver leaver;
  leaver.manager = manager_.get();
  RecordingManagerListener after;
  manager_->AddListener(&leaver);
  manager_->AddListener(&after);
  leaver.events.clear();
  after.events.clear();
  manager_.reset();
  EXPECT_EQ(leaver.events.size(), 1u);
  EXPECT_EQ(after.events.size(), devices);

  struct Destroyer : AudioDeviceManager::Listener {
    std::unique_ptr<AudioDeviceManager>* owner;
    int calls = 0;
    void OnDeviceConnected(const std::string&) override {}
    void OnDeviceDisconnected(const std::string&) override {
      ++calls;
      owner->reset();
    }
    void OnDefaultDeviceChanged(const std::string&) override {}
  };
  manager_ = testing::MakeManagerWithTestDevices();
  Destroyer destroyer;
  destroyer.owner = &manager_;
  manager_->AddListener(&destroyer);
  UnplugTestDevice("Test Input");
  UnplugTestDevice("Test Duplex");
  manager_->ProcessChanges();
  PlugTestDevice("Test Input", AudioDeviceKind::Input);
  PlugTestDevice("Test Duplex", AudioDeviceKind::InputOutput);
  EXPECT_EQ(manager_, nullptr);
  EXPECT_GE(destroyer.calls, 1);
}

}  // namespace
}  // namespace velmor::device
