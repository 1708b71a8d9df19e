#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "velmor/device/AudioDevice.h"
#include "velmor/device/AudioDeviceType.h"
#include "velmor/device/DeviceFolderWatch.h"

namespace velmor::device {

// The device table of every device type (ALSA and JACK, then the extra types given), the
// default output, hot-plug through a change flag, and device creation. Main thread; the
// change flag may be raised from any thread, and is raised by the types themselves and by a
// watch on ALSA's device folder.
class AudioDeviceManager {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnDeviceConnected(const std::string& id) = 0;
    virtual void OnDeviceDisconnected(const std::string& id) = 0;
    virtual void OnDefaultDeviceChanged(const std::string& id) = 0;
  };

  struct Device {
    std::string id;  // "<name> [<type>]"
    std::string typeName;
    std::string name;
    AudioDeviceKind kind = AudioDeviceKind::Output;
  };

  // Code 0 with a device; 1 when a listed device's hardware is absent; 2 for every other refusal.
  struct Creation {
    int code = 0;
    std::unique_ptr<AudioDevice> device;
    std::string error;
  };

  // Builds the platform types and then one type from each factory. Scans on first need.
  explicit AudioDeviceManager(std::vector<AudioDeviceTypeFactory> extraTypes);
  // Tells every listener that every device is gone.
  ~AudioDeviceManager();
  AudioDeviceManager(const AudioDeviceManager&) = delete;
  AudioDeviceManager& operator=(const AudioDeviceManager&) = delete;

  // Scans when it never did, then tells the listener of every known device before returning.
  // The listener must stay alive until removed.
  void AddListener(Listener* listener);
  void RemoveListener(Listener* listener);

  // The table of the last scan (scanning first when it never did).
  const std::vector<Device>& Devices();
  // The default output's identifier, empty when there is none.
  const std::string& DefaultOutputId();
  // Channel names of a device; empty for an unknown one.
  std::vector<std::string> GetInputChannelNames(const std::string& id);
  std::vector<std::string> GetOutputChannelNames(const std::string& id);

  // Makes the device of the identifiers (either may be empty) under the device lock. Every
  // refusal is logged with both identifiers.
  Creation CreateDevice(const std::string& inputId, const std::string& outputId, AudioDevice::Listener* listener);

  // Any thread: asks for a rescan at the next ProcessChanges.
  void MarkChanged() { changed_->store(true); }
  // Engine tick: rescans when asked to and tells the listeners what changed.
  void ProcessChanges();

 private:
  struct Found {
    const Device* device = nullptr;
    AudioDeviceType* type = nullptr;
  };

  void EnsureScanned();
  void Rescan();
  Found Find(const std::string& id);
  std::vector<std::string> ChannelNames(const std::string& id, bool input);
  Creation Refuse(int code, std::string error, const std::string& inputId, const std::string& outputId) const;
  // Calls every listener; false when a listener destroyed the manager.
  template <typename Call>
  bool Notify(Call&& call);

  std::vector<std::unique_ptr<AudioDeviceType>> types_;
  std::vector<Device> devices_;
  std::string defaultOutput_;
  bool scanned_ = false;
  std::vector<Listener*> listeners_;
  std::shared_ptr<std::atomic<bool>> changed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<DeviceFolderWatch> alsaWatch_;
};

// "<name> [<type>]".
std::string AudioDeviceId(const std::string& name, const std::string& typeName);

}  // namespace velmor::device
