#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class AudioDevice;
class MidiDevice;

enum class AudioDeviceActivationError : std::int32_t {
  DeviceNotConnected = 0,  // the device is not connected
  ActivationFailed = 1,    // the device is present but fails to open
};

// The audio and MIDI devices of the user's system and the device setup that the engine uses.
// The group holds state and forwards commands: every real device operation is done behind
// DevicesInterface, which the engine's device controller stores on the group, and
// VirtualDevicesInterface, which the view stores.
class Devices : public data::DataGroup {
 public:
  class DevicesInterface : public ControllerInterface {
   public:
    // Empty on success.
    virtual std::optional<AudioDeviceActivationError> ActivateAudioOutputDevice(const std::string& id) = 0;
    virtual std::optional<AudioDeviceActivationError> ActivateAudioInputDevice(const std::string& id) = 0;
    virtual void DeactivateAudioDevice() = 0;
    virtual void SetAudioSampleRate(double rate) = 0;
    virtual void SetAudioBufferSize(std::int32_t size) = 0;
    virtual void SetActiveAudioOutputChannelPair(std::int32_t pair) = 0;
    virtual void SetSelectedAudioInputChannels(const std::vector<std::int32_t>& channels) = 0;
    virtual void OpenDriverControlPanel() = 0;
    virtual void ActivateMidiDevice(const std::string& id) = 0;
    virtual void DeactivateMidiDevice(const std::string& id) = 0;
  };

  class VirtualDevicesInterface : public ControllerInterface {
   public:
    virtual void InstallVirtualAudioDevice() = 0;
  };

  Devices();
  ~Devices() override;

  std::vector<AudioDevice*> GetAudioDevices() const;
  std::vector<MidiDevice*> GetMidiDevices() const;
  // The first audio device whose "Id" is exactly the text, or null.
  AudioDevice* FindDevice(const std::string& id) const;

  // Add a device child after the others of its kind, without entering the undo list.
  void AddAudioDevice(const std::string& id, const std::string& name, const std::string& type, bool inputSupported,
                      bool outputSupported, const std::vector<std::string>& inputChannels,
                      const std::vector<std::string>& outputChannels, const data::CallerID& caller);
  void AddMidiDevice(const std::string& id, const std::string& name, bool blocked, const data::CallerID& caller);

  // Whether the indices select at most two existing channels of the active input device; with
  // no active input device only the empty selection is valid. Refusals are logged.
  bool IsValidInputChannelSelection(const std::vector<std::int32_t>& channels) const;

  data::DataValue<std::string>& ActiveAudioOutputDevice() const { return *activeAudioOutputDevice_; }
  data::DataValue<std::string>& ActiveAudioInputDevice() const { return *activeAudioInputDevice_; }
  data::DataValue<std::vector<double>>& ActiveAudioInputDeviceLevels() const { return *activeInputLevels_; }
  data::DataValue<std::int32_t>& ActiveAudioOutputChannelPair() const { return *activeOutputChannelPair_; }
  data::DataValue<std::vector<std::int32_t>>& SelectedAudioInputChannels() const { return *selectedInputChannels_; }
  data::DataValue<std::vector<std::string>>& ActiveMidiDevices() const { return *activeMidiDevices_; }
  data::DataValue<std::vector<double>>& AvailableSampleRates() const { return *availableSampleRates_; }
  data::DataValue<std::vector<std::int32_t>>& AvailableBufferSizes() const { return *availableBufferSizes_; }
  data::DataValue<double>& AudioSampleRate() const { return *audioSampleRate_; }
  data::DataValue<std::int32_t>& AudioBufferSize() const { return *audioBufferSize_; }
  data::DataValue<std::int32_t>& MidiMessageCount() const { return *midiMessageCount_; }
  data::DataValue<std::int32_t>& AudioInputLatency() const { return *audioInputLatency_; }
  data::DataValue<std::int32_t>& AudioOutputLatency() const { return *audioOutputLatency_; }
  data::DataValue<bool>& SecondaryAudioOutputDeviceConnected() const { return *secondaryOutputConnected_; }

  // Fired by the device controller.
  data::CallbackHandleList<> OnAudioDeviceDeactivated;
  data::CallbackHandleList<AudioDeviceActivationError> OnAudioInputDeviceActivationFailed;
  data::CallbackHandleList<AudioDeviceActivationError> OnAudioOutputDeviceActivationFailed;

 private:
  void AddValues();
  void AddCommands();
  // The device child enters the tree with the undo list suspended.
  void InsertDevice(std::unique_ptr<data::DataGroup> device, const data::CallerID& caller);
  // Runs the call on the interface stored under I; INVALID_COMMAND (logged) when none is.
  template <typename I, typename Call>
  data::CommandResponse Forward(Call&& call) const;

  data::CommandResponse SetAudioSampleRateCommand(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse SetAudioBufferSizeCommand(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse SetActiveAudioOutputChannelPairCommand(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse SetSelectedAudioInputChannelsCommand(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* activeAudioOutputDevice_;
  data::DataValue<std::string>* activeAudioInputDevice_;
  data::DataValue<std::vector<double>>* activeInputLevels_;
  data::DataValue<std::int32_t>* activeOutputChannelPair_;
  data::DataValue<std::vector<std::int32_t>>* selectedInputChannels_;
  data::DataValue<std::vector<std::string>>* activeMidiDevices_;
  data::DataValue<std::vector<double>>* availableSampleRates_;
  data::DataValue<std::vector<std::int32_t>>* availableBufferSizes_;
  data::DataValue<double>* audioSampleRate_;
  data::DataValue<std::int32_t>* audioBufferSize_;
  data::DataValue<std::int32_t>* midiMessageCount_;
  data::DataValue<std::int32_t>* audioInputLatency_;
  data::DataValue<std::int32_t>* audioOutputLatency_;
  data::DataValue<bool>* secondaryOutputConnected_;
};

}  // namespace velmor::tidewheel::model
