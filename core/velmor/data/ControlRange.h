#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "velmor/data/NormalisationCurves.h"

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

  // The control position of a value on the range's curve (see NormaliseOnCurve).
  double Normalise(double value) const
    requires std::is_arithmetic_v<T>
  {
    return NormaliseOnCurve(kind, value, static_cast<double>(min), static_cast<double>(max), exponent);
  }
  // The value at a control position on the range's curve (see DenormaliseOnCurve).
  double Map(double position) const
    requires std::is_arithmetic_v<T>
  {
    return DenormaliseOnCurve(kind, position, static_cast<double>(min), static_cast<double>(max), exponent);
  }

  // The whole number at a control position: the linear curve rounds (halves away from zero),
  // the others cut towards zero; saturated at the bounds of int, NaN gives 0.
  int MapToWholeNumber(double position) const
    requires std::is_same_v<T, int>
  {
    const double value = Map(position);
    const double whole = kind == Linear ? std::round(value) : std::trunc(value);
    if (std::isnan(whole)) return 0;
    if (whole <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (whole >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
  }

  T min{};
  T max{};
  T origin{};
  double exponent = 0.0;
  int kind = Linear;
};

}  // namespace velmor::data
