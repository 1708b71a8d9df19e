#pragma once

#include <cstdint>

namespace velmor::musical_theory {

// Chords built on scale degrees, as the auto-chord of the decks plays them.
class Chord {
 public:
  // Stored by number in deck values.
  enum class Type : std::int32_t {
    FIFTHS = 0,
    TRIADS = 1,
    SEVENTHS = 2,
    NINTHS = 3,
    ELEVENTHS = 4,
    THIRTEENTHS = 5,
    SIXTHS = 6,
  };
};

}  // namespace velmor::musical_theory
