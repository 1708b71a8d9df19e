#include "engine/ControlMapMidiListener.h"

#include <chrono>
#include <span>

#include "velmor/control/MidiControlMap.h"
#include "velmor/control/MidiMessageReceiver.h"
#include "velmor/control/OutputEventDispatcher.h"

namespace velmor::tidewheel::engine {

ControlMapMidiListener::ControlMapMidiListener(std::function<void()> midiActivity,
                                               control::OutputEventDispatcher& outputEvents)
    : midiActivity_(std::move(midiActivity)), outputEvents_(outputEvents) {}

ControlMapMidiListener::~ControlMapMidiListener() {
  if (outputProcessor_) outputEvents_.RemoveProcessor(outputProcessor_.get());
}

void ControlMapMidiListener::Install(const control::MidiControlMap& map) {
  {
    std::lock_guard lock(mutex_);
    receiver_ = map.receiver;
  }
  outputProcessor_ = map.outputProcessor;
  if (outputProcessor_) outputEvents_.AddProcessor(outputProcessor_.get());
}

void ControlMapMidiListener::OnMidiMessage(const std::uint8_t* bytes, std::size_t size) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  std::shared_ptr<control::MidiMessageReceiver> receiver;
  {
    std::lock_guard lock(mutex_);
    receiver = receiver_;
  }
  if (receiver) receiver->Receive(time, std::span<const std::uint8_t>(bytes, size));
  if (midiActivity_) midiActivity_();
}

}  // namespace velmor::tidewheel::engine
