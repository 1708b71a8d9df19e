#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// The view's focus areas, by the numbers the application group's "ActiveFocusArea" holds.
enum class FocusArea : std::int32_t {
  MAIN_WINDOW = 0,
  DECK_PADS = 1,
  DECK_LIST = 2,
  DECK_WAVEFORM = 3,
  LIBRARY_TRACK_LIST = 4,
  LIBRARY_CRATE_LIST = 5,
  LIBRARY_TAB_LIST = 6,
  SCENE_PADS = 7,
  ARRANGEMENT = 8,
  NOTE_ROLL_SEQUENCER = 9,
  STEP_SEQUENCER = 10,
  SECONDARY_WINDOW = 11,
  LIBRARY_FILE_LIST = 12,
  LIBRARY_DIR_LIST = 13,
  MIXER = 14,
};

}  // namespace velmor::tidewheel::model
