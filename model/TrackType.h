#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// The kind of a track of the arrangement: the track group's "Type".
enum class TrackType : std::int32_t {
  SCENE = 0,
  AUDIO = 1,
  MASTER = 2,
};

}  // namespace velmor::tidewheel::model
