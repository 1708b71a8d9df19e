#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmor/device/AudioDevice.h"

namespace juce {
class AudioIODeviceType;
}

namespace velmor::device {

// What a device offers; the values are those the engine and the view store.
enum class AudioDeviceKind : int {
  AbsentHardware = 1,  // the duplex driver is listed, its hardware is not connected
  Input = 3,
  Output = 4,
  InputOutput = 5,
};

struct AudioDeviceDescription {
  std::string name;
  AudioDeviceKind kind = AudioDeviceKind::Output;
};

// One family of devices (ALSA, JACK, TEST) over a JUCE device type. JUCE types list their
// devices only once, so every scan lists through a fresh JUCE type. Main thread, under the
// device lock where the manager says so.
class AudioDeviceType {
 public:
  using JuceTypeMaker = std::function<std::unique_ptr<juce::AudioIODeviceType>()>;
  // Overrides the kind JUCE's lists suggest for a device name, where the type knows better.
  using KindOverride = std::function<std::optional<AudioDeviceKind>(const std::string& name)>;

  // `make` builds the JUCE type; it may return null (a type not in this build), and the type
  // then lists nothing.
  explicit AudioDeviceType(JuceTypeMaker make, KindOverride kindOverride = {});
  ~AudioDeviceType();
  AudioDeviceType(const AudioDeviceType&) = delete;
  AudioDeviceType& operator=(const AudioDeviceType&) = delete;

  // "ALSA", "JACK", "TEST".
  const std::string& TypeName() const { return typeName_; }
  // Lists the devices anew.
  void Scan();
  // The devices of the last scan.
  const std::vector<AudioDeviceDescription>& Devices() const { return devices_; }
  // The name of the type's default output, empty when it has none.
  const std::string& DefaultOutput() const { return defaultOutput_; }
  // Channel names, read from a device made for the purpose; empty when it cannot be made.
  std::vector<std::string> ChannelNames(const std::string& name, bool input);
  ThreadDescription GetThreadDescription() const { return {}; }
  // The JUCE device of the names given (empty for none); null when the type refuses.
  std::unique_ptr<AudioDevice> CreateDevice(const std::string& inputName, const std::string& outputName,
                                            const AudioDeviceConfiguration& ids, AudioDevice::Listener* listener,
                                            std::shared_ptr<std::atomic<bool>> changeFlag);
  // Called (from any thread) when the type reports that its devices changed.
  void SetChangeCallback(std::function<void()> onChange);

 private:
  class JuceListener;

  JuceTypeMaker make_;
  KindOverride kindOverride_;
  std::unique_ptr<JuceListener> juceListener_;
  std::unique_ptr<juce::AudioIODeviceType> type_;
  std::string typeName_;
  std::vector<AudioDeviceDescription> devices_;
  std::string defaultOutput_;
};

using AudioDeviceTypeFactory = std::function<std::unique_ptr<AudioDeviceType>()>;

// The platform's types, in the order the manager asks them for a default output.
std::unique_ptr<AudioDeviceType> CreateAlsaAudioDeviceType();
std::unique_ptr<AudioDeviceType> CreateJackAudioDeviceType();

}  // namespace velmor::device
