#include "velmor/device/AudioDeviceManager.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "velmor/device/DeviceLock.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::device {

namespace {

// ALSA makes and removes a card's nodes here; the watch polls at this pace where it cannot watch.
constexpr const char* kAlsaDeviceFolder = "/dev/snd";
constexpr std::chrono::seconds kAlsaPollInterval{2};

// The type part of "<name> [<type>]"; empty for an identifier of another form.
std::string TypeOfId(const std::string& id) {
  const std::size_t open = id.rfind(" [");
  if (open == std::string::npos || id.empty() || id.back() != ']') return {};
  return id.substr(open + 2, id.size() - open - 3);
}

bool SupportsInput(AudioDeviceKind kind) {
  return kind == AudioDeviceKind::Input || kind == AudioDeviceKind::InputOutput;
}

bool SupportsOutput(AudioDeviceKind kind) {
  return kind == AudioDeviceKind::Output || kind == AudioDeviceKind::InputOutput;
}

bool Contains(const std::vector<AudioDeviceManager::Device>& devices, const std::string& id) {
  return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == id; });
}

}  // namespace

std::string AudioDeviceId(const std::string& name, const std::string& typeName) {
  return name + " [" + typeName + "]";
}

AudioDeviceManager::AudioDeviceManager(std::vector<AudioDeviceTypeFactory> extraTypes) {
  types_.push_back(CreateAlsaAudioDeviceType());
  types_.push_back(CreateJackAudioDeviceType());
  for (const AudioDeviceTypeFactory& factory : extraTypes) {
    if (auto type = factory()) types_.push_back(std::move(type));
  }
  for (const auto& type : types_) {
    // The flag outlives the manager, so a late notice from a JUCE type is harmless.
    type->SetChangeCallback([changed = changed_] { changed->store(true); });
  }
  alsaWatch_ = std::make_unique<DeviceFolderWatch>(kAlsaDeviceFolder, [changed = changed_] { changed->store(true); },
                                                   kAlsaPollInterval);
}

AudioDeviceManager::~AudioDeviceManager() {
  // Through Notify, so a listener may leave the list while it is told.
  for (const Device& device : std::vector<Device>(devices_)) {
    Notify([&](Listener& listener) { listener.OnDeviceDisconnected(device.id); });
  }
}

void AudioDeviceManager::AddListener(Listener* listener) {
  EnsureScanned();
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
  const std::vector<Device> devices = devices_;
  const std::weak_ptr<bool> alive = alive_;
  for (const Device& device : devices) {
    listener->OnDeviceConnected(device.id);
    if (alive.expired()) return;
  }
}

void AudioDeviceManager::RemoveListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

const std::vector<AudioDeviceManager::Device>& AudioDeviceManager::Devices() {
  EnsureScanned();
  return devices_;
}

const std::string& AudioDeviceManager::DefaultOutputId() {
  EnsureScanned();
  return defaultOutput_;
}

void AudioDeviceManager::ProcessChanges() {
  if (changed_->exchange(false)) Rescan();
}

void AudioDeviceManager::EnsureScanned() {
  if (!scanned_) Rescan();
}

template <typename Call>
bool AudioDeviceManager::Notify(Call&& call) {
  const std::vector<Listener*> listeners = listeners_;
  const std::weak_ptr<bool> alive = alive_;
  for (Listener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    call(*listener);
    if (alive.expired()) return false;
  }
  return true;
}

void AudioDeviceManager::Rescan() {
  std::vector<Device> fresh;
  std::string freshDefault;
  {
    const std::unique_lock lock(DeviceLock::Get());
    for (const auto& type : types_) {
      type->Scan();
      for (const AudioDeviceDescription& d : type->Devices()) {
        fresh.push_back({AudioDeviceId(d.name, type->TypeName()), type->TypeName(), d.name, d.kind});
      }
      if (freshDefault.empty() && !type->DefaultOutput().empty()) {
        freshDefault = AudioDeviceId(type->DefaultOutput(), type->TypeName());
      }
    }
  }
  scanned_ = true;
  const std::vector<Device> old = std::exchange(devices_, fresh);
  const std::string oldDefault = std::exchange(defaultOutput_, freshDefault);
  // Listeners may remove themselves or destroy the manager: only locals are used from here.
  for (const Device& device : old) {
    if (!Contains(fresh, device.id) && !Notify([&](Listener& l) { l.OnDeviceDisconnected(device.id); })) return;
  }
  for (const Device& device : fresh) {
    if (!Contains(old, device.id) && !Notify([&](Listener& l) { l.OnDeviceConnected(device.id); })) return;
  }
  if (oldDefault != freshDefault) Notify([&](Listener& l) { l.OnDefaultDeviceChanged(freshDefault); });
}

AudioDeviceManager::Found AudioDeviceManager::Find(const std::string& id) {
  EnsureScanned();
  const auto device = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.id == id; });
  if (device == devices_.end()) return {};
  const auto type = std::find_if(types_.begin(), types_.end(),
                                 [&](const auto& t) { return t->TypeName() == device->typeName; });
  return {&*device, type->get()};
}

std::vector<std::string> AudioDeviceManager::GetInputChannelNames(const std::string& id) {
  return ChannelNames(id, true);
}

std::vector<std::string> AudioDeviceManager::GetOutputChannelNames(const std::string& id) {
  return ChannelNames(id, false);
}

std::vector<std::string> AudioDeviceManager::ChannelNames(const std::string& id, bool input) {
  const Found found = Find(id);
  if (!found.device) return {};
  const std::unique_lock lock(DeviceLock::Get());
  return found.type->ChannelNames(found.device->name, input);
}

AudioDeviceManager::Creation AudioDeviceManager::Refuse(int code, std::string error, const std::string& inputId,
                                                        const std::string& outputId) const {
  VELMOR_LOG_WARNING(Device) << "Failed to create device. Input: '" << logging::EscapeForLog(inputId)
                             << "', output: '" << logging::EscapeForLog(outputId) << "': " << error;
  return {code, nullptr, std::move(error)};
}

AudioDeviceManager::Creation AudioDeviceManager::CreateDevice(const std::string& inputId, const std::string& outputId,
                                                              AudioDevice::Listener* listener) {
  if (inputId.empty() && outputId.empty()) {
    return Refuse(2, "Device does not support input or output.", inputId, outputId);
  }
  if (!inputId.empty() && !outputId.empty() && TypeOfId(inputId) != TypeOfId(outputId)) {
    return Refuse(2, "Input and output have different device types.", inputId, outputId);
  }
  const Found input = inputId.empty() ? Found{} : Find(inputId);
  const Found output = outputId.empty() ? Found{} : Find(outputId);
  if ((!inputId.empty() && !input.device) || (!outputId.empty() && !output.device)) {
    return Refuse(2, "Unknown device.", inputId, outputId);
  }
  if (output.device && output.device->kind == AudioDeviceKind::AbsentHardware) {
    return Refuse(1, "Output ASIO device is not connected.", inputId, outputId);
  }
  if (input.device && input.device->kind == AudioDeviceKind::AbsentHardware) {
    return Refuse(1, "Input ASIO device is not connected.", inputId, outputId);
  }
  if (input.device && !SupportsInput(input.device->kind)) {
    return Refuse(2, "Input device does not support input.", inputId, outputId);
  }
  if (output.device && !SupportsOutput(output.device->kind)) {
    return Refuse(2, "Output device does not support output.", inputId, outputId);
  }
  AudioDeviceConfiguration ids;
  ids.inputId = inputId;
  ids.outputId = outputId;
  AudioDeviceType* type = output.type ? output.type : input.type;
  std::unique_ptr<AudioDevice> device;
  {
    const std::unique_lock lock(DeviceLock::Get());
    device = type->CreateDevice(input.device ? input.device->name : std::string(),
                                output.device ? output.device->name : std::string(), ids, listener, changed_);
  }
  if (!device) return Refuse(2, "Device does not support input or output.", inputId, outputId);
  return {0, std::move(device), {}};
}

}  // namespace velmor::device
