#pragma once

#include <shared_mutex>

namespace velmor::device {

// The one reader-writer lock of the process for device work: the audio device manager holds
// it exclusively while it creates a device or rescans, the MIDI port listing exclusively for
// each listing, and every MIDI send shared. Never taken on an audio thread.
class DeviceLock {
 public:
  // The process-wide lock; any thread.
  static std::shared_mutex& Get();
};

}  // namespace velmor::device
