#include "velmor/control/MidiControlMap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "velmor/control/InputEventDispatcher.h"
#include "velmor/control/UserIoResources.h"

namespace velmor::control {
namespace {

class NoResources : public UserIoResources {
 public:
  std::string ReadMessageDefinitions() override { return {}; }
  std::string ReadMapping(const std::string&) override { return {}; }
  std::string ReadDescriptor(const std::string&) override { return {}; }
};

// The keyboard events it heard, as text.
class Keyboard : public InputEventProcessor {
 public:
  void NoteOn(TimeStamp time, int note, Velocity velocity) override { Add("NoteOn", time, note, velocity); }
  void NoteOff(TimeStamp time, int note, Velocity velocity) override { Add("NoteOff", time, note, velocity); }
  void ControlChange(TimeStamp time, int control, double value) override { Add("ControlChange", time, control, value); }
  void PitchBendChange(TimeStamp time, double value) override { Add("PitchBendChange", time, value); }

  std::vector<std::string> heard;

 private:
  template <typename... Values>
  void Add(const char* name, Values... values) {
    std::ostringstream text;
    text << name;
    ((text << " " << +values), ...);
    heard.push_back(text.str());
  }
};

TEST(MidiControlMapTest, AnyDevicePlaysAsAGenericKeyboardWithoutFeedback) {
  struct Case {
    std::vector<std::uint8_t> message;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {{0x90, 60, 100}, {"NoteOn 7 60 100"}},
      {{0x93, 61, 0}, {"NoteOff 7 61 0"}},  // a note-on of velocity 0 ends the note
      {{0x80, 62, 64}, {"NoteOff 7 62 64"}},
      {{0xB0, 7, 127}, {"ControlChange 7 7 1"}},
      {{0xB2, 1, 0}, {"ControlChange 7 1 0"}},
      {{0xE0, 0x00, 0x40}, {"PitchBendChange 7 0"}},
      {{0xE0, 0x7F, 0x7F}, {"PitchBendChange 7 1"}},
      {{0xE0, 0x00, 0x00}, {"PitchBendChange 7 -1"}},
      {{0x90, 60}, {}},        // too short
      {{0x90, 0x80, 1}, {}},   // a status byte where data belongs
      {{0xF8, 0, 0}, {}},      // not a keyboard message
      {{0xA0, 60, 10}, {}},
  };
  NoResources resources;
  InputEventDispatcher dispatcher;
  Keyboard keyboard;
  dispatcher.AddProcessor(&keyboard);
  const auto map = CreateMidiControlMap(resources, {0x0A1B, 0x0003, "Pad"}, dispatcher, nullptr);
  ASSERT_NE(map->receiver, nullptr);
  EXPECT_EQ(map->outputProcessor, nullptr);
  for (const Case& test : cases) {
    keyboard.heard.clear();
    map->receiver->Receive(7, test.message);
    EXPECT_EQ(keyboard.heard, test.heard) << ::testing::PrintToString(test.message);
  }
}

}  // namespace
}  // namespace velmor::control
