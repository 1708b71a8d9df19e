#pragma once

#include <cmath>
#include <type_traits>

namespace velmor::data {

// The bounds of a value and the curve on which controls map a position 0..1 onto them. The
// value itself reads only min, max and origin.
template <typename T>
struct ControlRange {
  enum Kind : int { Linear = 0, Logarithmic = 1, Power = 2, Cubic = 3 };

  ControlRange() = default;
  // For a power curve the exponent puts the middle position on the origin.
  ControlRange(T minimum, T maximum, T originValue, int curveKind = Linear)
      : min(minimum), max(maximum), origin(originValue), kind(curveKind) {
    if constexpr (std::is_floating_point_v<T>) {
      if (curveKind == Power) {
        const double exponentValue = std::log((origin - min) / (max - min)) / std::log(0.5);
        // A range without room below the origin has no such exponent: fall back to linear.
        exponent = std::isfinite(exponentValue) ? exponentValue : 1.0;
      }
    }
  }

  T min{};
  T max{};
  T origin{};
  double exponent = 0.0;
  int kind = Linear;
};

}  // namespace velmor::data
