#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "velmor/control/MidiMessageReceiver.h"
#include "velmor/control/OutputEventProcessor.h"

namespace velmor::control {

class InputEventDispatcher;
class MidiMessageSender;
class UserIoResources;

// Who a MIDI device is: USB vendor and product identifiers (below 1 when it reports none) and
// its name.
struct MidiDeviceIdentity {
  std::int32_t vendorId = -1;
  std::int32_t productId = -1;
  std::string name;
};

// What one MIDI device is wired to: the receiver of its messages, and the processor of the
// feedback it shows, when it shows any.
struct MidiControlMap {
  std::shared_ptr<MidiMessageReceiver> receiver;
  std::shared_ptr<OutputEventProcessor> outputProcessor;  // null: the device shows no feedback
};

// The control map of a device. Every device is played as a generic keyboard: notes become
// NoteOn and NoteOff, controllers ControlChange (value 0 to 1) and pitch bend PitchBendChange
// (-1 to +1), all sent to `inputEvents`, which must outlive the map; it has no feedback.
// `resources` and `sender` are what a device-specific mapping would read and write.
std::unique_ptr<MidiControlMap> CreateMidiControlMap(UserIoResources& resources, const MidiDeviceIdentity& identity,
                                                     InputEventDispatcher& inputEvents,
                                                     std::shared_ptr<MidiMessageSender> sender);

}  // namespace velmor::control
