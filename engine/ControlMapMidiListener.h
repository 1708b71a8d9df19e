#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/MidiDeviceManager.h"

namespace velmor::control {
class MidiMessageReceiver;
class OutputEventDispatcher;
class OutputEventProcessor;
struct MidiControlMap;
}  // namespace velmor::control

namespace velmor::tidewheel::engine {

// The input of one active MIDI device, wired to its control map. Shared by the device
// controller (while it activates the device) and the MIDI device manager (while the device is
// active); the last owner may release it on any thread. Messages arrive on the port layer's
// input thread; the rest is main-thread work.
class ControlMapMidiListener final : public MidiDeviceManager::MidiListener {
 public:
  // `midiActivity` is called for every message and must be safe on any thread;
  // `outputEvents` must outlive the listener.
  ControlMapMidiListener(std::function<void()> midiActivity, control::OutputEventDispatcher& outputEvents);
  // Removes its output processor from the dispatcher, which switches the processor's lit
  // lights off.
  ~ControlMapMidiListener() override;
  ControlMapMidiListener(const ControlMapMidiListener&) = delete;
  ControlMapMidiListener& operator=(const ControlMapMidiListener&) = delete;

  // Main thread, once: takes the map's receiver for the messages to come and registers its
  // output processor, if any, with the dispatcher, which shows it the current state.
  void Install(const control::MidiControlMap& map);

  // Hands the message, stamped with the steady clock in milliseconds, to the receiver (none
  // before Install), then marks MIDI activity either way.
  void OnMidiMessage(const std::uint8_t* bytes, std::size_t size) override;

 private:
  std::function<void()> midiActivity_;
  control::OutputEventDispatcher& outputEvents_;
  std::mutex mutex_;  // guards receiver_ only; the receiver is called outside it
  std::shared_ptr<control::MidiMessageReceiver> receiver_;
  std::shared_ptr<control::OutputEventProcessor> outputProcessor_;
};

}  // namespace velmor::tidewheel::engine
