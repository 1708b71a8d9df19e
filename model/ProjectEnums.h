#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// The numbers of these enumerations are stored in project values and shared with the view.

// Where the play controls act.
enum class PlayControlArea : std::int32_t {
  SCENE_PLAYER = 0,
  ARRANGEMENT = 1,
};

// Which channel of a selected scene track receives control events.
enum class SceneTrackSelectionChannel : std::int32_t {
  DECK_CHANNEL = 0,
  TRACK_CHANNEL = 1,
};

// How a splitter of the main window is collapsed; both splitters use the same numbers.
enum class CollapsedState : std::int32_t {
  NONE = 0,
  BOTTOM = 1,
  TOP = 2,
  LEFT = 3,
  RIGHT = 4,
};
using HorizontalCollapsedState = CollapsedState;
using VerticalCollapsedState = CollapsedState;

}  // namespace velmor::tidewheel::model
