#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/MidiDeviceManager.h"
#include "engine/TidewheelUserIoResources.h"
#include "model/Devices.h"
#include "velmor/data/DataConnection.h"
#include "velmor/device/AudioDevice.h"
#include "velmor/device/AudioDeviceConfiguration.h"
#include "velmor/device/AudioDeviceManager.h"

namespace velmor::control {
class InputEventDispatcher;
class OutputEventDispatcher;
}  // namespace velmor::control
namespace velmor::data {
class DataResources;
template <typename T>
class DataValue;
}  // namespace velmor::data
namespace velmor::device {
class AudioDeviceConnection;
class AudioDeviceStream;
}  // namespace velmor::device
namespace velmor::tidewheel::model {
class Application;
class Settings;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel::engine {

// The engine's owner of the audio and MIDI devices while the engine runs.
//
// It creates the application's "devices" group and answers its commands; lists the audio
// devices the manager reports; chooses and opens the main device (the user's preferred one,
// else the active one, else the system default output), falling back to the previous device,
// or to the output alone, when an activation fails; keeps the group's audio values and the
// latencies in step; writes every successful user choice back to the settings, which carry it
// to the next start; runs the secondary output (the program's output mirrored to a loopback
// device) while the settings ask for it; and activates each MIDI device with a control map of
// its own, except blocked devices and those the user switched off.
//
// Main thread throughout: device and MIDI notifications arrive in the engine's tick. Only the
// MIDI message path of the control-map listeners runs elsewhere.
class DeviceController final : public data::DataConnection,
                               private device::AudioDeviceManager::Listener,
                               private device::AudioDevice::Listener,
                               private MidiDeviceManager::DeviceListener,
                               public model::Devices::DevicesInterface {
 public:
  // Keeps the references (all must outlive the controller), inserts a new "devices" group into
  // `application` without undo, and connects: lists the devices, activates the preferred or
  // default output and the MIDI devices, and starts MIDI device discovery. `midiActivity` is
  // called on the MIDI input threads for every message.
  DeviceController(model::Application& application, data::DataResources& resources,
                   device::AudioDeviceManager& audioDevices, device::AudioDeviceStream& engineStream,
                   device::AudioDeviceConnection& secondaryOutput, MidiDeviceManager& midiDevices,
                   control::InputEventDispatcher& inputEvents, control::OutputEventDispatcher& outputEvents,
                   std::function<void()> midiActivity);
  // Disconnects (closing every device it opened) and removes the "devices" group without undo.
  ~DeviceController() override;
  DeviceController(const DeviceController&) = delete;
  DeviceController& operator=(const DeviceController&) = delete;

  void Connect() override;
  void Disconnect() override;

  // The open main device, or null.
  device::AudioDevice* GetActiveDevice() const { return device_.get(); }
  // The configuration the active device reported when it opened; kept after a deactivation.
  const device::AudioDeviceConfiguration& GetCurrentConfiguration() const { return current_; }
  // Stores the engine's idle state and passes it to the active device.
  void SetEngineIdle(bool idle);
  // Opens the configuration as the main device, replacing the active one; touches none of the
  // group's values. 0 on success, 1 for a device whose hardware is absent, 2 otherwise.
  int OpenAudioDevice(const device::AudioDeviceConfiguration& configuration);

  model::Devices& GetDevices() const { return *devices_; }

  // The group's commands. The activations answer the failure they also announce.
  std::optional<model::AudioDeviceActivationError> ActivateAudioOutputDevice(const std::string& id) override;
  std::optional<model::AudioDeviceActivationError> ActivateAudioInputDevice(const std::string& id) override;
  // Closes the main device, if any, and announces it; the group's values stay.
  void DeactivateAudioDevice() override;
  void SetAudioSampleRate(double rate) override;
  void SetAudioBufferSize(std::int32_t size) override;
  void SetActiveAudioOutputChannelPair(std::int32_t pair) override;
  void SetSelectedAudioInputChannels(const std::vector<std::int32_t>& channels) override;
  void OpenDriverControlPanel() override;
  void ActivateMidiDevice(const std::string& id) override;
  void DeactivateMidiDevice(const std::string& id) override;

 private:
  // What a change of sample rate or buffer size reads and writes.
  template <typename T>
  struct StreamFormatChange {
    T (device::AudioDevice::*opened)() const;
    T device::AudioDeviceConfiguration::*field;
    data::DataValue<T>& (model::Devices::*value)() const;
    const char* setting;
    const char* withoutDevice;
    const char* failure;
  };

  struct Preferred {
    std::string input;
    std::string output;
    std::int32_t pair = 0;
  };

  // Audio device manager.
  void OnDeviceConnected(const std::string& id) override;
  void OnDeviceDisconnected(const std::string& id) override;
  void OnDefaultDeviceChanged(const std::string&) override {}
  // The main device, while it opens.
  void OnSampleRateChanged(double rate) override;
  void OnBufferSizeChanged(int size) override;
  void OnAvailableSampleRatesChanged(const std::vector<double>& rates) override;
  void OnAvailableBufferSizesChanged(const std::vector<int>& sizes) override;
  // MIDI device manager.
  void OnDeviceAdded(const std::string& id) override;
  void OnDeviceRemoved(const std::string& id) override;

  void FollowSettings(model::Settings& settings);
  Preferred GetPreferredConfiguration() const;
  int ActivateAudioDevice(const std::string& input, const std::string& output, std::int32_t pair);
  int ApplyAudioDeviceConfiguration(const device::AudioDeviceConfiguration& configuration);
  void FillChannelNames(const device::AudioDeviceConfiguration& configuration);
  // Closes the main device and opens the configuration; on failure logs the text, closes
  // everything and resets the group.
  bool Reopen(const device::AudioDeviceConfiguration& configuration, const char* failure);
  // Reopen for a new rate or size, with the secondary output stopped meanwhile.
  bool ReopenWithSecondaryOutput(const device::AudioDeviceConfiguration& configuration, const char* failure);
  // Reopens the device with the new value unless it has it already, and remembers the value
  // the device chose.
  template <typename T>
  void ChangeStreamFormat(const StreamFormatChange<T>& change, T wanted);
  void DeactivateAndResetAudioDevice();
  void UpdateLatencies();
  void RememberPreferredOutputDevice(const std::string& id);
  void RememberPreferredInputDevice(const std::string& id);
  void OnSecondaryAudioOutputEnabledChanged(bool enabled);
  void ActivateSecondaryAudioOutput(double rate, int size);
  void DeactivateSecondaryAudioOutput();
  void SetActiveMidiDevices(std::vector<std::string> ids);

  bool IsListed(const std::string& id) const;
  bool IsDuplexDriver(const std::string& id) const;
  std::string DeviceTypeOf(const std::string& id) const;
  // A settings value of that name and type, null without settings.
  template <typename T>
  data::DataValue<T>* Setting(const char* name) const;
  template <typename T>
  T SettingOr(const char* name, T fallback) const;
  template <typename T>
  void Remember(const char* name, T value);
  template <typename T>
  void Write(data::DataValue<T>& value, std::type_identity_t<T> newValue);

  model::Application& application_;
  model::Devices* devices_ = nullptr;
  model::Settings* settings_ = nullptr;
  device::AudioDeviceManager& audioDevices_;
  std::unique_ptr<device::AudioDevice> device_;
  device::AudioDeviceConfiguration current_;
  device::AudioDeviceStream& engineStream_;
  device::AudioDeviceConnection& secondaryOutput_;
  MidiDeviceManager& midiDevices_;
  TidewheelUserIoResources userIoResources_;
  std::vector<std::string> activeMidiDevices_;
  control::InputEventDispatcher& inputEvents_;
  control::OutputEventDispatcher& outputEvents_;
  std::function<void()> midiActivity_;
  bool engineIdle_ = false;
  bool connected_ = false;
};

}  // namespace velmor::tidewheel::engine
