#include "velmor/device/AudioDeviceType.h"

#include <jack/jack.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>

namespace velmor::device {

namespace {

std::vector<std::string> ToStrings(const juce::StringArray& names) {
  std::vector<std::string> result;
  result.reserve(static_cast<std::size_t>(names.size()));
  for (const juce::String& name : names) result.push_back(name.toStdString());
  return result;
}

AudioDeviceKind KindOf(bool input, bool output) {
  if (input && output) return AudioDeviceKind::InputOutput;
  return input ? AudioDeviceKind::Input : AudioDeviceKind::Output;
}

void IgnoreJackMessage(const char*) {}

}  // namespace

class AudioDeviceType::JuceListener : public juce::AudioIODeviceType::Listener {
 public:
  void audioDeviceListChanged() override {
    if (onChange) onChange();
  }
  std::function<void()> onChange;
};

AudioDeviceType::AudioDeviceType(JuceTypeMaker make, KindOverride kindOverride)
    : make_(std::move(make)), kindOverride_(std::move(kindOverride)), juceListener_(std::make_unique<JuceListener>()) {
  type_ = make_();
  if (type_) {
    typeName_ = type_->getTypeName().toStdString();
    type_->addListener(juceListener_.get());
  }
}

AudioDeviceType::~AudioDeviceType() {
  if (type_) type_->removeListener(juceListener_.get());
}

void AudioDeviceType::SetChangeCallback(std::function<void()> onChange) { juceListener_->onChange = std::move(onChange); }

void AudioDeviceType::Scan() {
  if (type_) type_->removeListener(juceListener_.get());
  // The old type goes first: JUCE's ALSA type restores ALSA's printing error handler when it
  // goes, and its successor silences it again.
  type_.reset();
  type_ = make_();
  devices_.clear();
  defaultOutput_.clear();
  if (!type_) return;
  type_->addListener(juceListener_.get());
  type_->scanForDevices();
  const std::vector<std::string> inputs = ToStrings(type_->getDeviceNames(true));
  const std::vector<std::string> outputs = ToStrings(type_->getDeviceNames(false));
  auto add = [&](const std::string& name) {
    const auto listed = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d.name == name; })) return;
    const std::optional<AudioDeviceKind> kind = kindOverride_ ? kindOverride_(name) : std::nullopt;
    devices_.push_back({name, kind.value_or(KindOf(listed(inputs), listed(outputs)))});
  };
  std::for_each(outputs.begin(), outputs.end(), add);
  std::for_each(inputs.begin(), inputs.end(), add);
  const int defaultIndex = type_->getDefaultDeviceIndex(false);
  if (defaultIndex >= 0 && static_cast<std::size_t>(defaultIndex) < outputs.size()) {
    defaultOutput_ = outputs[static_cast<std::size_t>(defaultIndex)];
  }
}

std::vector<std::string> AudioDeviceType::ChannelNames(const std::string& name, bool input) {
  if (!type_) return {};
  const juce::String juceName = juce::String::fromUTF8(name.c_str());
  std::unique_ptr<juce::AudioIODevice> device(
      type_->createDevice(input ? juce::String() : juceName, input ? juceName : juce::String()));
  if (!device) return {};
  return ToStrings(input ? device->getInputChannelNames() : device->getOutputChannelNames());
}

std::unique_ptr<AudioDevice> AudioDeviceType::CreateDevice(const std::string& inputName, const std::string& outputName,
                                                           const AudioDeviceConfiguration& ids,
                                                           AudioDevice::Listener* listener,
                                                           std::shared_ptr<std::atomic<bool>> changeFlag) {
  if (!type_) return nullptr;
  std::unique_ptr<juce::AudioIODevice> device(type_->createDevice(juce::String::fromUTF8(outputName.c_str()),
                                                                  juce::String::fromUTF8(inputName.c_str())));
  if (!device) return nullptr;
  return std::make_unique<AudioDevice>(ids.inputId, ids.outputId, std::move(device), GetThreadDescription(), listener,
                                       std::move(changeFlag));
}

std::unique_ptr<AudioDeviceType> CreateAlsaAudioDeviceType() {
  return std::make_unique<AudioDeviceType>(
      [] { return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_ALSA()); });
}

std::unique_ptr<AudioDeviceType> CreateJackAudioDeviceType() {
  return std::make_unique<AudioDeviceType>(
      [] {
        // Without a server, libjack would print its connection attempts on every scan.
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
        return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_JACK());
      },
      // A JACK client is one device that both records and plays.
      [](const std::string&) { return std::optional<AudioDeviceKind>(AudioDeviceKind::InputOutput); });
}

}  // namespace velmor::device
