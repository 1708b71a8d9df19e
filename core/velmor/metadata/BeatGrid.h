#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace velmor::metadata {

// Tempo markers of a track. The empty grid has no markers and an infinite BPM and terminal
// position.
struct BeatGrid {
  struct Marker {
    float position = 0.0f;
    std::int32_t beats_till_next_marker = 0;
  };

  std::vector<Marker> markers;  // the non-terminal markers in order of position
  float bpm = std::numeric_limits<float>::infinity();
  float terminal_position = std::numeric_limits<float>::infinity();
};

}  // namespace velmor::metadata
