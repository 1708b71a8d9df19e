#include "engine/DeviceController.h"

#include <algorithm>
#include <utility>

#include "engine/ControlMapMidiListener.h"
#include "engine/EngineConstants.h"
#include "model/Application.h"
#include "model/AudioDevice.h"
#include "model/Settings.h"
#include "model/UsageEvents.h"
#include "velmor/control/MidiControlMap.h"
#include "velmor/control/MidiMessageSender.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/device/AudioDeviceConnection.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/device/MidiConnectionFactory.h"
#include "velmor/device/MidiError.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::engine {
namespace {

using device::AudioDeviceConfiguration;
using model::AudioDeviceActivationError;

constexpr int kActivated = 0;
constexpr int kNotConnected = 1;
constexpr int kActivationFailed = 2;

// The stereo pair whose mask this is, counted from 1; 0 for no mask (all channels) or a mask
// that is no single pair.
std::int32_t ChannelPairOfMask(const std::optional<std::uint32_t>& mask) {
  if (!mask) return 0;
  for (std::int32_t step = 0; step < 16; ++step) {
    if ((*mask >> (2 * step)) == 3u) return step + 1;
  }
  return 0;
}

AudioDeviceActivationError ActivationError(int code) {
  return code == kNotConnected ? AudioDeviceActivationError::DeviceNotConnected
                               : AudioDeviceActivationError::ActivationFailed;
}

// 0-based channels as the 1-based list the analytics label shows: "1,2".
std::string OneBasedList(const std::vector<std::int32_t>& channels) {
  std::string text;
  for (const std::int32_t channel : channels) text += (text.empty() ? "" : ",") + std::to_string(channel + 1);
  return text;
}

bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

std::vector<std::string> Without(std::vector<std::string> list, const std::string& id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
  return list;
}

void SendConnectionEvent(const std::string& action, const std::string& label) {
  analytics::SendEvent(analytics::category::kConnection, action, label, analytics::kNoValue);
}

// Keeps the undo list out of the device bookkeeping for as long as it lives.
data::ActionList::ScopedSuspend SuspendUndo(const data::DataGroup& group) {
  return data::ActionList::ScopedSuspend(group.GetRegistry() != nullptr ? group.GetRegistry()->GetActionList()
                                                                         : nullptr);
}

}  // namespace

DeviceController::DeviceController(model::Application& application, data::DataResources& resources,
                                   device::AudioDeviceManager& audioDevices, device::AudioDeviceStream& engineStream,
                                   device::AudioDeviceConnection& secondaryOutput, MidiDeviceManager& midiDevices,
                                   control::InputEventDispatcher& inputEvents,
                                   control::OutputEventDispatcher& outputEvents, std::function<void()> midiActivity)
    : application_(application),
      audioDevices_(audioDevices),
      engineStream_(engineStream),
      secondaryOutput_(secondaryOutput),
      midiDevices_(midiDevices),
      userIoResources_(resources),
      inputEvents_(inputEvents),
      outputEvents_(outputEvents),
      midiActivity_(std::move(midiActivity)) {
  {
    const auto suspend = SuspendUndo(application_);
    devices_ = static_cast<model::Devices*>(
        application_.AddChildFromCaller(std::make_unique<model::Devices>(), &GetCallerId()));
  }
  Connect();
}

DeviceController::~DeviceController() {
  Disconnect();
  const auto suspend = SuspendUndo(application_);
  application_.RemoveChild(devices_, &GetCallerId());
}

void DeviceController::Connect() {
  if (connected_) return;
  connected_ = true;
  devices_->SetControllerInterface<model::Devices::DevicesInterface>(this);
  ObserveChildren<model::Settings>(application_, [this](model::Settings& settings, bool present) {
    if (present) {
      FollowSettings(settings);
    } else if (settings_ == &settings) {
      settings_ = nullptr;
    }
  });
  // The manager tells of every device it knows before it returns, which may already open the
  // preferred device.
  audioDevices_.AddListener(this);
  if (devices_->ActiveAudioOutputDevice().Get().empty()) {
    const std::string defaultOutput = audioDevices_.DefaultOutputId();
    if (!defaultOutput.empty()) {
      ActivateAudioDevice("", defaultOutput, 0);
    } else {
      VELMOR_LOG_ERROR(Device) << "No default audio device.";
    }
  }
  midiDevices_.SetDeviceListener(this);
  try {
    midiDevices_.GetConnectionFactory()->Start();
  } catch (const device::midi::MidiError& error) {
    // The rescan thread runs anyway; only hot-plug notifications are missing.
    VELMOR_LOG_WARNING(Device) << "MIDI hot-plug notifications are not available: " << error.what();
  }
  std::vector<std::string> known;
  for (const auto& [id, connection] : midiDevices_.GetConnections()) known.push_back(id);
  std::sort(known.begin(), known.end());
  for (const std::string& id : known) OnDeviceAdded(id);
}

void DeviceController::Disconnect() {
  if (!connected_) return;
  connected_ = false;
  devices_->RemoveControllerInterface<model::Devices::DevicesInterface>(this);
  if (device_) DeactivateAndResetAudioDevice();
  for (const std::string& id : activeMidiDevices_) midiDevices_.DeactivateDevice(id);
  SetActiveMidiDevices({});
  midiDevices_.GetConnectionFactory()->Stop();
  midiDevices_.SetDeviceListener(nullptr);
  audioDevices_.RemoveListener(this);
  ReleaseAllHandles();
  settings_ = nullptr;
}

void DeviceController::FollowSettings(model::Settings& settings) {
  settings_ = &settings;
  auto* enabled = data::GetTypedValue<bool>(settings, "SecondaryAudioOutputEnabled");
  if (enabled == nullptr) return;
  KeepHandle(settings, enabled->GetTypedCallbacks().Add(
                           this, [this](const bool& value) { OnSecondaryAudioOutputEnabledChanged(value); }));
  OnSecondaryAudioOutputEnabledChanged(enabled->Get());
}

void DeviceController::SetEngineIdle(bool idle) {
  engineIdle_ = idle;
  if (device_) device_->SetIdle(idle);
}

// ---- Settings and group helpers.

template <typename T>
data::DataValue<T>* DeviceController::Setting(const char* name) const {
  return settings_ != nullptr ? data::GetTypedValue<T>(*settings_, name) : nullptr;
}

template <typename T>
T DeviceController::SettingOr(const char* name, T fallback) const {
  const data::DataValue<T>* value = Setting<T>(name);
  return value != nullptr ? value->Get() : fallback;
}

template <typename T>
void DeviceController::Remember(const char* name, T value) {
  if (data::DataValue<T>* setting = Setting<T>(name)) setting->Set(std::move(value), &GetCallerId());
}

template <typename T>
void DeviceController::Write(data::DataValue<T>& value, std::type_identity_t<T> newValue) {
  value.Set(std::move(newValue), &GetCallerId());
}

bool DeviceController::IsListed(const std::string& id) const {
  return !id.empty() && devices_->FindDevice(id) != nullptr;
}

std::string DeviceController::DeviceTypeOf(const std::string& id) const {
  const model::AudioDevice* device = devices_->FindDevice(id);
  return device != nullptr ? device->Type().Get() : std::string();
}

bool DeviceController::IsDuplexDriver(const std::string& id) const {
  return IsListed(id) && DeviceTypeOf(id) == DUPLEX_DRIVER_DEVICE_TYPE;
}

// ---- Choosing and opening the main device.

DeviceController::Preferred DeviceController::GetPreferredConfiguration() const {
  Preferred preferred;
  const std::string preferredOutput = SettingOr<std::string>("PreferredAudioOutputDevice", "");
  const std::string activeOutput = devices_->ActiveAudioOutputDevice().Get();
  if (IsListed(preferredOutput)) {
    preferred.output = preferredOutput;
    preferred.pair = SettingOr<std::int32_t>("PreferredAudioOutputChannelPair", 0);
  } else if (IsListed(activeOutput)) {
    preferred.output = activeOutput;
    preferred.pair = devices_->ActiveAudioOutputChannelPair().Get();
  } else {
    preferred.output = audioDevices_.DefaultOutputId();
  }
  const std::string preferredInput = SettingOr<std::string>("PreferredAudioInputDevice", "");
  if (IsDuplexDriver(preferred.output)) {
    preferred.input = preferred.output;
  } else if (IsListed(preferredInput)) {
    preferred.input = preferredInput;
  }
  return preferred;
}

int DeviceController::ActivateAudioDevice(const std::string& input, const std::string& output, std::int32_t pair) {
  const AudioDeviceConfiguration requested{input,
                                           output,
                                           SettingOr("PreferredAudioSampleRate", 44100.0),
                                           SettingOr<std::int32_t>("PreferredAudioBufferSize", 256),
                                           std::nullopt,
                                           device::ChannelPairMask(pair)};
  const bool hadDevice = device_ != nullptr;
  AudioDeviceConfiguration previous;
  std::vector<std::int32_t> savedInputChannels;
  if (hadDevice) {
    previous = current_;
    savedInputChannels = devices_->SelectedAudioInputChannels().Get();
    // Compared with what the open device reports, which carries the rate and size it chose.
    if (previous == requested) {
      VELMOR_LOG_INFO(Engine) << "Skipped reactivating device (input: " << input << ", output: " << output
                              << ", channel pair: " << pair << ") as its already active";
      return kActivated;
    }
    DeactivateSecondaryAudioOutput();
    DeactivateAudioDevice();
    if (devices_->ActiveAudioInputDevice().Get() != input) {
      Write(devices_->SelectedAudioInputChannels(), devices_->SelectedAudioInputChannels().GetDefault());
    }
  }
  const int result = ApplyAudioDeviceConfiguration(requested);
  if (result == kActivated) {
    SendConnectionEvent("Use Audio Device", output);
    if (!input.empty()) SendConnectionEvent("Use Audio Input Device", input);
    return result;
  }
  // Sound goes on where it can; the first failure is still the answer.
  if (hadDevice) {
    if (ApplyAudioDeviceConfiguration(previous) == kActivated) {
      Write(devices_->SelectedAudioInputChannels(), savedInputChannels);
      return result;
    }
  } else if (!input.empty()) {
    AudioDeviceConfiguration outputOnly = requested;
    outputOnly.inputId.clear();
    if (ApplyAudioDeviceConfiguration(outputOnly) == kActivated) return result;
  }
  DeactivateAndResetAudioDevice();
  return result;
}

int DeviceController::ApplyAudioDeviceConfiguration(const AudioDeviceConfiguration& configuration) {
  const int result = OpenAudioDevice(configuration);
  if (result == kActivated) {
    FillChannelNames(configuration);
    Write(devices_->ActiveAudioOutputDevice(), configuration.outputId);
    Write(devices_->ActiveAudioInputDevice(), configuration.inputId);
    Write(devices_->ActiveAudioOutputChannelPair(), ChannelPairOfMask(configuration.outputMask));
    if (SettingOr("SecondaryAudioOutputEnabled", false)) {
      ActivateSecondaryAudioOutput(device_->GetSampleRate(), device_->GetBufferSize());
    }
  }
  UpdateLatencies();
  return result;
}

void DeviceController::FillChannelNames(const AudioDeviceConfiguration& configuration) {
  if (model::AudioDevice* input = devices_->FindDevice(configuration.inputId)) {
    if (!configuration.inputId.empty() && input->InputChannels().Get().empty()) {
      Write(input->InputChannels(), audioDevices_.GetInputChannelNames(configuration.inputId));
    }
  }
  if (model::AudioDevice* output = devices_->FindDevice(configuration.outputId)) {
    if (!configuration.outputId.empty() && output->OutputChannels().Get().empty()) {
      Write(output->OutputChannels(), audioDevices_.GetOutputChannelNames(configuration.outputId));
    }
  }
}

int DeviceController::OpenAudioDevice(const AudioDeviceConfiguration& configuration) {
  device::AudioDeviceManager::Creation created =
      audioDevices_.CreateDevice(configuration.inputId, configuration.outputId, this);
  if (!created.device) return created.code != kActivated ? created.code : kActivationFailed;
  created.device->SetIdle(engineIdle_);
  if (!created.device->Activate(configuration.sampleRate, configuration.bufferSize, configuration.inputMask,
                                configuration.outputMask, engineStream_)) {
    return kActivationFailed;
  }
  device_ = std::move(created.device);
  current_ = device_->GetConfiguration();
  return kActivated;
}

void DeviceController::DeactivateAudioDevice() {
  if (device_) {
    device_.reset();
    VELMOR_LOG_INFO(Device) << "Deactivated audio device: " << current_.outputId;
  }
  devices_->OnAudioDeviceDeactivated.Invoke();
}

void DeviceController::DeactivateAndResetAudioDevice() {
  DeactivateSecondaryAudioOutput();
  DeactivateAudioDevice();
  Write(devices_->ActiveAudioOutputDevice(), std::string());
  Write(devices_->ActiveAudioInputDevice(), std::string());
  Write(devices_->ActiveAudioOutputChannelPair(), devices_->ActiveAudioOutputChannelPair().GetDefault());
  Write(devices_->SelectedAudioInputChannels(), devices_->SelectedAudioInputChannels().GetDefault());
  UpdateLatencies();
}

void DeviceController::UpdateLatencies() {
  std::int32_t input = 0;
  std::int32_t output = 0;
  if (device_) {
    input = device_->GetInputLatency(static_cast<int>(engineStream_.BufferedInputFrames()));
    const double streamRate = engineStream_.SampleRate();
    output = device_->GetOutputLatency(streamRate);
    if (streamRate > 0.0 && engineStream_.OutputRing() != nullptr) {
      const audio::BlockFifo& ring = *engineStream_.OutputRing();
      output += static_cast<std::int32_t>(ring.BlockFrames() * ring.PoolBlocks());
    }
  }
  if (devices_->AudioInputLatency().Get() != input) Write(devices_->AudioInputLatency(), input);
  if (devices_->AudioOutputLatency().Get() != output) Write(devices_->AudioOutputLatency(), output);
}

// ---- Notifications of the main device.

void DeviceController::OnSampleRateChanged(double rate) {
  const double old = devices_->AudioSampleRate().Get();
  if (old == rate) return;
  Write(devices_->AudioSampleRate(), rate);
  VELMOR_LOG_INFO(Device) << "Sample rate changed from " << old << " to " << rate;
}

void DeviceController::OnBufferSizeChanged(int size) {
  const std::int32_t old = devices_->AudioBufferSize().Get();
  if (old == size) return;
  Write(devices_->AudioBufferSize(), static_cast<std::int32_t>(size));
  VELMOR_LOG_INFO(Device) << "Buffer size changed from " << old << " to " << size;
}

void DeviceController::OnAvailableSampleRatesChanged(const std::vector<double>& rates) {
  Write(devices_->AvailableSampleRates(), rates);
}

void DeviceController::OnAvailableBufferSizesChanged(const std::vector<int>& sizes) {
  Write(devices_->AvailableBufferSizes(), std::vector<std::int32_t>(sizes.begin(), sizes.end()));
}

// ---- Devices that come and go.

void DeviceController::OnDeviceConnected(const std::string& id) {
  const auto& known = audioDevices_.Devices();
  const auto described = std::find_if(known.begin(), known.end(), [&](const auto& d) { return d.id == id; });
  {
    using Kind = device::AudioDeviceKind;
    const bool isDescribed = described != known.end();
    const std::string type = isDescribed ? described->typeName : std::string();
    const bool duplexDriver = isDescribed && type == DUPLEX_DRIVER_DEVICE_TYPE;
    const Kind kind = isDescribed ? described->kind : Kind::AbsentHardware;
    devices_->AddAudioDevice(id, isDescribed ? described->name : std::string(), type,
                             isDescribed && (duplexDriver || kind == Kind::Input || kind == Kind::InputOutput),
                             isDescribed && (duplexDriver || kind == Kind::Output || kind == Kind::InputOutput),
                             audioDevices_.GetInputChannelNames(id), audioDevices_.GetOutputChannelNames(id),
                             GetCallerId());
  }
  const bool outputActive = !devices_->ActiveAudioOutputDevice().Get().empty();
  const Preferred preferred = GetPreferredConfiguration();
  if (id == preferred.output || (id == preferred.input && outputActive)) {
    const bool activated = ActivateAudioDevice(preferred.input, preferred.output, preferred.pair) == kActivated;
    const auto channels = SettingOr<std::vector<std::int32_t>>("PreferredAudioInputChannels", {});
    if (activated && !preferred.input.empty() &&
        preferred.input == SettingOr<std::string>("PreferredAudioInputDevice", "") &&
        devices_->IsValidInputChannelSelection(channels)) {
      Write(devices_->SelectedAudioInputChannels(), channels);
    }
  }
  if (id == SECONDARY_AUDIO_OUTPUT_DEVICE_ID) Write(devices_->SecondaryAudioOutputDeviceConnected(), true);
}

void DeviceController::OnDeviceDisconnected(const std::string& id) {
  if (model::AudioDevice* listed = devices_->FindDevice(id)) {
    const auto suspend = SuspendUndo(*devices_);
    devices_->RemoveChild(listed, &GetCallerId());
  }
  if (id == devices_->ActiveAudioInputDevice().Get() || id == devices_->ActiveAudioOutputDevice().Get()) {
    DeactivateAndResetAudioDevice();
    const Preferred preferred = GetPreferredConfiguration();
    if (preferred.input.empty() && preferred.output.empty()) {
      VELMOR_LOG_INFO(Engine) << "No audio device available for activation";
    } else {
      ActivateAudioDevice(preferred.input, preferred.output, preferred.pair);
    }
  }
  if (id == SECONDARY_AUDIO_OUTPUT_DEVICE_ID) Write(devices_->SecondaryAudioOutputDeviceConnected(), false);
}

// ---- The group's commands.

std::optional<AudioDeviceActivationError> DeviceController::ActivateAudioOutputDevice(const std::string& id) {
  const bool duplexDriver = IsDuplexDriver(id);
  std::string input = devices_->ActiveAudioInputDevice().Get();
  if (duplexDriver) {
    input = id;
  } else if (IsDuplexDriver(devices_->ActiveAudioOutputDevice().Get())) {
    input.clear();
  }
  const int result = ActivateAudioDevice(input, id, 0);
  if (result != kActivated) {
    devices_->OnAudioOutputDeviceActivationFailed.Invoke(ActivationError(result));
    return ActivationError(result);
  }
  if (duplexDriver) RememberPreferredInputDevice(id);
  RememberPreferredOutputDevice(id);
  return std::nullopt;
}

std::optional<AudioDeviceActivationError> DeviceController::ActivateAudioInputDevice(const std::string& id) {
  const std::string activeOutput = devices_->ActiveAudioOutputDevice().Get();
  if (activeOutput.empty()) return AudioDeviceActivationError::ActivationFailed;
  const bool duplexDriver = IsDuplexDriver(id);
  const int result =
      ActivateAudioDevice(id, duplexDriver ? id : activeOutput, devices_->ActiveAudioOutputChannelPair().Get());
  if (result != kActivated) {
    devices_->OnAudioInputDeviceActivationFailed.Invoke(ActivationError(result));
    return ActivationError(result);
  }
  RememberPreferredInputDevice(id);
  if (duplexDriver) RememberPreferredOutputDevice(id);
  return std::nullopt;
}

void DeviceController::RememberPreferredOutputDevice(const std::string& id) {
  // The system default is remembered as "none", so that a later start follows the default.
  Remember("PreferredAudioOutputDevice", id == audioDevices_.DefaultOutputId() ? std::string() : id);
  Remember<std::int32_t>("PreferredAudioOutputChannelPair", 0);
}

void DeviceController::RememberPreferredInputDevice(const std::string& id) {
  Remember("PreferredAudioInputDevice", id);
  if (auto* channels = Setting<std::vector<std::int32_t>>("PreferredAudioInputChannels")) {
    Write(*channels, channels->GetDefault());
  }
}

bool DeviceController::Reopen(const AudioDeviceConfiguration& configuration, const char* failure) {
  DeactivateAudioDevice();
  if (OpenAudioDevice(configuration) == kActivated) return true;
  VELMOR_LOG_ERROR(Device) << failure;
  DeactivateAndResetAudioDevice();
  return false;
}

bool DeviceController::ReopenWithSecondaryOutput(const AudioDeviceConfiguration& configuration, const char* failure) {
  DeactivateSecondaryAudioOutput();
  if (!Reopen(configuration, failure)) return false;
  if (SettingOr("SecondaryAudioOutputEnabled", false)) {
    ActivateSecondaryAudioOutput(device_->GetSampleRate(), device_->GetBufferSize());
  }
  return true;
}

template <typename T>
void DeviceController::ChangeStreamFormat(const StreamFormatChange<T>& change, T wanted) {
  if (!device_) {
    VELMOR_LOG_WARNING(Engine) << change.withoutDevice;
    return;
  }
  if (wanted == (device_.get()->*change.opened)()) return;
  AudioDeviceConfiguration configuration = current_;
  configuration.*change.field = wanted;
  if (!ReopenWithSecondaryOutput(configuration, change.failure)) return;
  // The device may have chosen a supported value near the one asked for.
  const T opened = (device_.get()->*change.opened)();
  Write((devices_->*change.value)(), opened);
  UpdateLatencies();
  Remember(change.setting, opened);
}

void DeviceController::SetAudioSampleRate(double rate) {
  static const StreamFormatChange<double> change{
      &device::AudioDevice::GetSampleRate, &AudioDeviceConfiguration::sampleRate, &model::Devices::AudioSampleRate,
      "PreferredAudioSampleRate", "Tried to set the sample rate without an active output device",
      "Failed to set sample rate"};
  ChangeStreamFormat(change, rate);
}

void DeviceController::SetAudioBufferSize(std::int32_t size) {
  static const StreamFormatChange<std::int32_t> change{
      &device::AudioDevice::GetBufferSize, &AudioDeviceConfiguration::bufferSize, &model::Devices::AudioBufferSize,
      "PreferredAudioBufferSize", "Tried to set the buffer size without an active output device",
      "Failed to set buffer size"};
  ChangeStreamFormat(change, size);
}

void DeviceController::SetActiveAudioOutputChannelPair(std::int32_t pair) {
  if (!device_) {
    VELMOR_LOG_WARNING(Engine) << "Tried to set the output channel pair without an active output device";
    return;
  }
  AudioDeviceConfiguration configuration = current_;
  configuration.outputMask = device::ChannelPairMask(pair);
  // The secondary output keeps running: its device is not this one.
  if (!Reopen(configuration, "Failed to reactivate output device when changing output channel pair")) return;
  Write(devices_->ActiveAudioOutputChannelPair(), pair);
  Remember("PreferredAudioOutputChannelPair", pair);
}

void DeviceController::SetSelectedAudioInputChannels(const std::vector<std::int32_t>& channels) {
  if (!devices_->IsValidInputChannelSelection(channels)) return;
  Write(devices_->SelectedAudioInputChannels(), channels);
  Remember("PreferredAudioInputChannels", channels);
  SendConnectionEvent("Audio Input Channel Selected", OneBasedList(channels));
}

void DeviceController::OpenDriverControlPanel() {
  if (device_) device_->OpenDriverControlPanel();
}

// ---- The secondary output.

void DeviceController::OnSecondaryAudioOutputEnabledChanged(bool enabled) {
  if (!enabled) {
    DeactivateSecondaryAudioOutput();
    // A request still waiting for its device is dropped too, or the device would open on
    // reconnection although the user switched the output off.
    secondaryOutput_.Deactivate();
  } else if (device_) {
    ActivateSecondaryAudioOutput(device_->GetSampleRate(), device_->GetBufferSize());
  } else {
    VELMOR_LOG_WARNING(Engine) << "Cannot activate secondary audio device without active device manager";
  }
}

void DeviceController::ActivateSecondaryAudioOutput(double rate, int size) {
  DeactivateSecondaryAudioOutput();
  VELMOR_LOG_INFO(Audio) << "Activating secondary audio output";
  // A device that is not connected is waited for by the connection.
  secondaryOutput_.Activate(std::string(SECONDARY_AUDIO_OUTPUT_DEVICE_ID), rate, size);
}

void DeviceController::DeactivateSecondaryAudioOutput() {
  if (!secondaryOutput_.IsActive()) return;
  VELMOR_LOG_INFO(Audio) << "Deactivating secondary audio output";
  secondaryOutput_.Deactivate();
}

// ---- MIDI devices.

void DeviceController::OnDeviceAdded(const std::string& id) {
  const MidiDeviceManager::DeviceInfo info = midiDevices_.GetDeviceInfo(id);
  const bool blocked = IsBlockedMidiDevice(info.vendorId, info.productId, info.name);
  devices_->AddMidiDevice(id, midiDevices_.GetDeviceName(id), blocked, GetCallerId());
  const auto switchedOff = SettingOr<std::vector<std::string>>("DeactivatedMidiDeviceIds", {});
  if (!blocked && !Contains(switchedOff, id)) ActivateMidiDevice(id);
}

void DeviceController::OnDeviceRemoved(const std::string& id) {
  if (Contains(activeMidiDevices_, id)) {
    // Releases the device's listener and with it the control map's feedback.
    midiDevices_.DeactivateDevice(id);
    SetActiveMidiDevices(Without(activeMidiDevices_, id));
  }
  for (model::MidiDevice* device : devices_->GetMidiDevices()) {
    if (device->Id().Get() != id) continue;
    const auto suspend = SuspendUndo(*devices_);
    devices_->RemoveChild(device, &GetCallerId());
    break;
  }
}

void DeviceController::ActivateMidiDevice(const std::string& id) {
  if (Contains(activeMidiDevices_, id)) {
    VELMOR_LOG_ERROR(Device) << "Activating an already active midi device: " << id;
    return;
  }
  const MidiDeviceManager::DeviceInfo info = midiDevices_.GetDeviceInfo(id);
  // Checked before any port opens: another program may be driving the device.
  if (IsBlockedMidiDevice(info.vendorId, info.productId, info.name)) {
    VELMOR_LOG_ERROR(Device) << "Attempting to activate a blocked midi device: " << id;
    return;
  }
  const auto listener = std::make_shared<ControlMapMidiListener>(midiActivity_, outputEvents_);
  if (!midiDevices_.ActivateDevice(id, listener)) return;
  const std::shared_ptr<control::MidiMessageSender> sender = midiDevices_.CreateMessageSender(id);
  const auto map = control::CreateMidiControlMap(userIoResources_, {info.vendorId, info.productId, info.name},
                                                 inputEvents_, sender);
  listener->Install(*map);
  if (auto* switchedOff = Setting<std::vector<std::string>>("DeactivatedMidiDeviceIds")) {
    Write(*switchedOff, Without(switchedOff->Get(), id));
  }
  std::vector<std::string> active = activeMidiDevices_;
  active.push_back(id);
  SetActiveMidiDevices(std::move(active));
  SendConnectionEvent("Use MIDI Device", midiDevices_.GetDeviceName(id));
}

void DeviceController::DeactivateMidiDevice(const std::string& id) {
  if (!Contains(activeMidiDevices_, id)) {
    VELMOR_LOG_ERROR(Device) << "Deactivating a non active midi device: " << id;
    return;
  }
  midiDevices_.DeactivateDevice(id);
  // Remembered, so that neither a restart nor a re-plug switches it on again.
  if (auto* switchedOff = Setting<std::vector<std::string>>("DeactivatedMidiDeviceIds")) {
    if (!Contains(switchedOff->Get(), id)) {
      std::vector<std::string> ids = switchedOff->Get();
      ids.push_back(id);
      Write(*switchedOff, std::move(ids));
    }
  }
  SetActiveMidiDevices(Without(activeMidiDevices_, id));
}

void DeviceController::SetActiveMidiDevices(std::vector<std::string> ids) {
  activeMidiDevices_ = std::move(ids);
  Write(devices_->ActiveMidiDevices(), activeMidiDevices_);
}

}  // namespace velmor::tidewheel::engine
