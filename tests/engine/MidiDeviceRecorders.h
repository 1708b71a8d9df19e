#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/MidiDeviceManager.h"

namespace velmor::tidewheel::testing {

// The devices the manager announced, as "added <id>" and "removed <id>", on the main tick.
class RecordingListener : public MidiDeviceManager::DeviceListener {
 public:
  void OnDeviceAdded(const std::string& deviceId) override { events.push_back("added " + deviceId); }
  void OnDeviceRemoved(const std::string& deviceId) override { events.push_back("removed " + deviceId); }

  // The events of one device.
  std::vector<std::string> Of(const std::string& deviceId) const {
    std::vector<std::string> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&](const std::string& event) { return event.ends_with(" " + deviceId); });
    return found;
  }

  std::vector<std::string> events;
};

// The messages of an active device, from the input thread.
class MessageRecorder : public MidiDeviceManager::MidiListener {
 public:
  void OnMidiMessage(const std::uint8_t* bytes, std::size_t size) override {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(bytes, bytes + size);
  }
  std::vector<std::vector<std::uint8_t>> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> messages_;
};

}  // namespace velmor::tidewheel::testing
