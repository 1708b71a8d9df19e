#include "model/Devices.h"

#include "model/AudioDevice.h"
#include "model/CommandParameters.h"
#include "model/TypedChildren.h"
#include "model/UsageEvents.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CommandResponse;
using data::DataCommand;
using Texts = std::vector<std::string>;
using Indices = std::vector<std::int32_t>;

constexpr std::size_t kMaximumInputChannels = 2;

}  // namespace

Devices::Devices()
    : DataGroup("devices", "The connected and active devices of the user's system",
                {{"audioDevice", Cardinality::Many}, {"midiDevice", Cardinality::Many}}) {
  AddValues();
  AddCommands();
}

Devices::~Devices() = default;

void Devices::AddValues() {
  activeAudioOutputDevice_ =
      DeclareTransientValue<std::string>(*this, "ActiveAudioOutputDevice", "", "The ID of the active audio output device");
  activeAudioInputDevice_ =
      DeclareTransientValue<std::string>(*this, "ActiveAudioInputDevice", "", "The ID of the active audio input device");
  activeInputLevels_ = DeclareTransientValue<std::vector<double>>(
      *this, "ActiveAudioInputDeviceLevels", {}, "The peak audio levels for the active input device channels");
  activeOutputChannelPair_ = DeclareTransientValue<std::int32_t>(*this, "ActiveAudioOutputChannelPair", 0,
      "The active channel pair of the active audio output device (0 = all channels, 1 = first stereo pair, etc.)");
  selectedInputChannels_ = DeclareTransientValue<Indices>(*this, "SelectedAudioInputChannels", {},
                                                       "The list of audio input channels selected for recording");
  activeMidiDevices_ =
      DeclareTransientValue<Texts>(*this, "ActiveMidiDevices", {}, "The IDs of the active MIDI devices");
  availableSampleRates_ = DeclareTransientValue<std::vector<double>>(
      *this, "AvailableSampleRates", {}, "The supported sample rates of the currently active audio device");
  availableBufferSizes_ = DeclareTransientValue<Indices>(*this, "AvailableBufferSizes", {},
                                                      "The supported buffer sizes of the currently active audio device");
  audioSampleRate_ = DeclareTransientValue(*this, "AudioSampleRate", 0.0, "The sample rate of the audio device");
  audioBufferSize_ = DeclareTransientValue<std::int32_t>(*this, "AudioBufferSize", 0, "The buffer size of the audio device");
  midiMessageCount_ = DeclareTransientValue<std::int32_t>(*this, "MidiMessageCount", 0,
                                                       "Counter to increment as MIDI messages are received");
  audioInputLatency_ = DeclareTransientValue<std::int32_t>(*this, "AudioInputLatency", 0,
      "Audio input latency in samples introduced by the device and buffering of the input");
  audioOutputLatency_ = DeclareTransientValue<std::int32_t>(*this, "AudioOutputLatency", 0,
      "Audio output latency in samples introduced by the device and buffering of the output");
  secondaryOutputConnected_ = DeclareTransientValue(*this, "SecondaryAudioOutputDeviceConnected", false,
      "Whether the audio device required for secondary audio output is connected");
}

void Devices::AddCommands() {
  const auto addWithId = [this](const char* name, const char* description, const char* error, auto operation) {
    AddCommand(name, CommandProcessor(description, [this, error, operation](const DataCommand& command,
                                                                           const data::CallerID&) {
                 const auto id = TextParameter(command, "id");
                 if (!id) return CommandResponse::InvalidCommand(error);
                 return Forward<DevicesInterface>([&](DevicesInterface& devices) { (devices.*operation)(*id); });
               }));
  };
  // The activation result is not the command's: failures reach observers through the lists.
  addWithId("ActivateAudioOutputDevice", "Activates an audio device by ID",
            "ActivateAudioOutputDevice command has to specify the audio device to activate",
            &DevicesInterface::ActivateAudioOutputDevice);
  addWithId("ActivateAudioInputDevice", "Activates an audio input device by ID",
            "ActivateAudioInputDevice command has to specify the audio device to activate",
            &DevicesInterface::ActivateAudioInputDevice);
  AddCommand("DeactivateAudioDevice",
             CommandProcessor("Deactivates an audio device by ID", [this](const DataCommand&, const data::CallerID&) {
               return Forward<DevicesInterface>([](DevicesInterface& devices) { devices.DeactivateAudioDevice(); });
             }));
  AddCommand("SetAudioSampleRate", "Sets the sample rate", &Devices::SetAudioSampleRateCommand);
  AddCommand("SetAudioBufferSize", "Sets the buffer size", &Devices::SetAudioBufferSizeCommand);
  AddCommand("SetActiveAudioOutputChannelPair", "Sets the index of the output channel pair (0: all channels, 1: first pair, etc.)",
      &Devices::SetActiveAudioOutputChannelPairCommand);
  AddCommand("SetSelectedAudioInputChannels",
      "Sets the list of selected input channels (either 0, 1, or 2 channels can be selected)",
      &Devices::SetSelectedAudioInputChannelsCommand);
  AddCommand("OpenDriverControlPanel",
             CommandProcessor("Opens the ASIO driver control panel", [this](const DataCommand&, const data::CallerID&) {
               return Forward<DevicesInterface>([](DevicesInterface& devices) { devices.OpenDriverControlPanel(); });
             }));
  AddCommand("InstallVirtualAudioDevice",
             CommandProcessor("Launches the virtual audio device installer",
                              [this](const DataCommand&, const data::CallerID&) {
                                return Forward<VirtualDevicesInterface>(
                                    [](VirtualDevicesInterface& devices) { devices.InstallVirtualAudioDevice(); });
                              }));
  addWithId("ActivateMidiDevice", "Activates a midi device by ID",
            "ActivateMidiDevice command has to specify the midi device to activate",
            &DevicesInterface::ActivateMidiDevice);
  addWithId("DeactivateMidiDevice", "Deactivates a midi device by ID",
            "DeactivateMidiDevice command has to specify the midi device to deactivate",
            &DevicesInterface::DeactivateMidiDevice);
}

template <typename I, typename Call>
CommandResponse Devices::Forward(Call&& call) const {
  I* implementation = GetControllerInterface<I>();
  if (implementation == nullptr) return CommandResponse::InvalidCommand("No device controller is attached");
  call(*implementation);
  return CommandResponse{};
}

CommandResponse Devices::SetAudioSampleRateCommand(const DataCommand& command, const data::CallerID&) {
  double rate = 0.0;
  if (!command.GetParameter("sample_rate", rate)) {
    return CommandResponse::InvalidCommand("SetAudioSampleRate command has to specify the sample rate");
  }
  return Forward<DevicesInterface>([rate](DevicesInterface& devices) { devices.SetAudioSampleRate(rate); });
}

CommandResponse Devices::SetAudioBufferSizeCommand(const DataCommand& command, const data::CallerID&) {
  const auto size = IntParameter(command, "buffer_size");
  if (!size) return CommandResponse::InvalidCommand("SetAudioBufferSize command has to specify the buffer size");
  return Forward<DevicesInterface>([&](DevicesInterface& devices) { devices.SetAudioBufferSize(*size); });
}

CommandResponse Devices::SetActiveAudioOutputChannelPairCommand(const DataCommand& command, const data::CallerID&) {
  const auto pair = IntParameter(command, "channel_pair");
  if (!pair) {
    return CommandResponse::InvalidCommand("SetActiveAudioOutputChannelPair command has to specify the channel pair");
  }
  return Forward<DevicesInterface>([&](DevicesInterface& devices) { devices.SetActiveAudioOutputChannelPair(*pair); });
}

CommandResponse Devices::SetSelectedAudioInputChannelsCommand(const DataCommand& command, const data::CallerID&) {
  Indices channels;
  if (!command.GetParameter("selected_channels", channels)) {
    return CommandResponse::InvalidCommand("SetSelectedAudioInputChannels command has to specify selected_channels");
  }
  if (channels.size() > kMaximumInputChannels) {
    return CommandResponse::InvalidCommand(
        "SetSelectedAudioInputChannels command accepts a maximum of two selected input channels at a time");
  }
  return Forward<DevicesInterface>(
      [&](DevicesInterface& devices) { devices.SetSelectedAudioInputChannels(channels); });
}

std::vector<AudioDevice*> Devices::GetAudioDevices() const { return TypedChildren<AudioDevice>(*this, "audioDevice"); }

std::vector<MidiDevice*> Devices::GetMidiDevices() const { return TypedChildren<MidiDevice>(*this, "midiDevice"); }

AudioDevice* Devices::FindDevice(const std::string& id) const {
  for (AudioDevice* device : GetAudioDevices()) {
    if (device->Id().Get() == id) return device;
  }
  return nullptr;
}

void Devices::AddAudioDevice(const std::string& id, const std::string& name, const std::string& type,
                             bool inputSupported, bool outputSupported, const Texts& inputChannels,
                             const Texts& outputChannels, const data::CallerID& caller) {
  auto device = std::make_unique<AudioDevice>();
  device->Id().Set(id, &caller);
  device->Name().Set(name, &caller);
  device->Type().Set(type, &caller);
  device->InputSupported().Set(inputSupported, &caller);
  device->OutputSupported().Set(outputSupported, &caller);
  device->InputChannels().Set(inputChannels, &caller);
  device->OutputChannels().Set(outputChannels, &caller);
  InsertDevice(std::move(device), caller);
}

void Devices::AddMidiDevice(const std::string& id, const std::string& name, bool blocked,
                            const data::CallerID& caller) {
  // Every connection counts, also that of a blocked device.
  analytics::SendEvent(analytics::category::kConnection, "Connect MIDI Device", name, analytics::kNoValue);
  auto device = std::make_unique<MidiDevice>();
  device->Id().Set(id, &caller);
  device->Name().Set(name, &caller);
  device->Blocked().Set(blocked, &caller);
  InsertDevice(std::move(device), caller);
}

void Devices::InsertDevice(std::unique_ptr<data::DataGroup> device, const data::CallerID& caller) {
  // A suspension already in force is left to whoever made it.
  data::ActionList::ScopedSuspend suspend(GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr);
  AddChildFromCaller(std::move(device), &caller);
}

bool Devices::IsValidInputChannelSelection(const Indices& channels) const {
  const AudioDevice* input = FindDevice(ActiveAudioInputDevice().Get());
  if (input == nullptr) return channels == SelectedAudioInputChannels().GetDefault();
  const auto channelCount = static_cast<std::int64_t>(input->InputChannels().Get().size());
  for (std::size_t i = 0; i < channels.size() && i < kMaximumInputChannels; ++i) {
    if (channels[i] < 0 || channels[i] >= channelCount) {
      VELMOR_LOG_ERROR(Model) << "Invalid audio input channel index: " << channels[i];
      return false;
    }
  }
  if (channels.size() > kMaximumInputChannels) {
    VELMOR_LOG_ERROR(Model) << "You can't specify more than 2 audio input channels to select";
    return false;
  }
  return true;
}

}  // namespace velmor::tidewheel::model
