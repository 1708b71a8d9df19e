#pragma once

#include <cstdint>

namespace velmor::musical_theory {

// A pitch class, C = 0 to B = 11; the numbers are stored in projects.
enum class Note : std::int32_t {
  C = 0,
  C_SHARP = 1,
  D = 2,
  D_SHARP = 3,
  E = 4,
  F = 5,
  F_SHARP = 6,
  G = 7,
  G_SHARP = 8,
  A = 9,
  A_SHARP = 10,
  B = 11,
  NONE = 12,
};

struct Scale {
  // The kinds of scale a key is made of; the numbers are stored in projects.
  enum class Type : std::int32_t {
    MAJOR = 0,
    MINOR = 1,
    CHROMATIC = 2,
  };
};

}  // namespace velmor::musical_theory
