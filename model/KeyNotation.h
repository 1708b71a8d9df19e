#pragma once

#include <cstdint>

namespace velmor::musical_theory {

// How musical keys are written; the numbers are stored in the settings.
enum class KeyNotation : std::int32_t {
  OPEN = 1,
  CAMELOT = 2,
  CLASSICAL = 4,
};

}  // namespace velmor::musical_theory
