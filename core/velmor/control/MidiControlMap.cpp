#include "velmor/control/MidiControlMap.h"

#include <algorithm>

#include "velmor/control/InputEventDispatcher.h"

namespace velmor::control {
namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kPitchBend = 0xE0;
constexpr double kMaximumDataValue = 127.0;
constexpr int kPitchBendCentre = 8192;

// Notes, controllers and pitch bend of any channel, as a keyboard plays them.
class GenericKeyboardReceiver : public MidiMessageReceiver {
 public:
  explicit GenericKeyboardReceiver(InputEventDispatcher& inputEvents) : inputEvents_(inputEvents) {}

  void Receive(TimeStamp time, std::span<const std::uint8_t> message) override {
    if (message.size() < 3 || message[1] > 0x7F || message[2] > 0x7F) return;
    const std::uint8_t status = message[0] & 0xF0;
    const int first = message[1];
    const std::uint8_t second = message[2];
    if (status == kNoteOn && second > 0) {
      inputEvents_.NoteOn(time, first, second);
    } else if (status == kNoteOff || status == kNoteOn) {
      // A note-on of velocity 0 is a note-off.
      inputEvents_.NoteOff(time, first, second);
    } else if (status == kControlChange) {
      inputEvents_.ControlChange(time, first, second / kMaximumDataValue);
    } else if (status == kPitchBend) {
      const int bend = (second << 7 | first) - kPitchBendCentre;
      inputEvents_.PitchBendChange(time, std::max(-1.0, static_cast<double>(bend) / (kPitchBendCentre - 1)));
    }
  }

 private:
  InputEventDispatcher& inputEvents_;
};

}  // namespace

std::unique_ptr<MidiControlMap> CreateMidiControlMap(UserIoResources& /*resources*/,
                                                     const MidiDeviceIdentity& /*identity*/,
                                                     InputEventDispatcher& inputEvents,
                                                     std::shared_ptr<MidiMessageSender> /*sender*/) {
  auto map = std::make_unique<MidiControlMap>();
  map->receiver = std::make_shared<GenericKeyboardReceiver>(inputEvents);
  return map;
}

}  // namespace velmor::control
