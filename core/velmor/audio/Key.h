#pragma once

#include <cstdint>

namespace velmor::musical_theory {

// A musical key: 0 to 11 the minor keys and 12 to 23 the major keys, each run in circle-of-
// fifths order (minor 0 is G# minor, major 12 is B major), so that v + 12 is the relative major
// of the minor key v. Stored and compared as its number.
enum Key : std::int32_t {
  // No key: the key of a chromatic scale or of a scale without a root.
  INVALID_KEY = -1,
};

}  // namespace velmor::musical_theory
