#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "velmor/audio/Note.h"

namespace velmor::musical_theory {

// Scale types and the tables derived from them. The tables are constant; any thread.
class Scale {
 public:
  // Stored by number.
  enum class Type : std::int32_t {
    IONIAN = 0,   // major
    AEOLIAN = 1,  // minor
    CHROMATIC = 2,
  };

  // Entry i: the offset above the root that the semitone i above the root moves to.
  using Map = std::array<std::int32_t, 12>;

  // The pitch classes of the scale in scale order from the root (not sorted by pitch class);
  // empty for the invalid root or an unknown type.
  static std::vector<Note> GetNotes(Note root, Type type);
  // The key of that major or minor scale (0 to 11 minor, 12 to 23 major, in circle-of-fifths
  // order); -1 for the invalid root, the chromatic scale or anything unknown.
  static std::int32_t GetKey(Note root, Type type);
  // How notes move from one scale type to another. A pair without a table logs a warning and
  // gives the identity, as converting to chromatic does.
  static const Map& GetScaleMap(Type from, Type to);
};

}  // namespace velmor::musical_theory
