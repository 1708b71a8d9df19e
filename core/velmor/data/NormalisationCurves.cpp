#include "velmor/data/NormalisationCurves.h"

#include <cmath>

namespace velmor::data {
namespace {

// Plain comparisons, so that NaN passes through.
double ClampToRange(double value, double min, double max) {
  if (min > value) return min;
  if (max < value) return max;
  return value;
}

double ClampToUnit(double position) { return ClampToRange(position, 0.0, 1.0); }

}  // namespace

double NormaliseLogarithmic(double value, double min, double max) {
  const double clamped = ClampToRange(value, min, max);
  if (!(max > min)) return 0.0;
  return ClampToUnit((std::log2(clamped) - std::log2(min)) / (std::log2(max) - std::log2(min)));
}

double DenormaliseLogarithmic(double position, double min, double max) {
  const double logMin = std::log2(min);
  return ClampToRange(std::pow(2.0, logMin + (std::log2(max) - logMin) * ClampToUnit(position)), min, max);
}

double NormaliseCubic(double value, double min, double max) {
  if (!(max > min)) return 0.0;
  // 1.0 / 3.0 is the double nearest to one third.
  return NormalisePower(value, min, max, 3.0);
}

double DenormaliseCubic(double position, double min, double max) {
  return DenormalisePower(position, min, max, 3.0);
}

double NormalisePower(double value, double min, double max, double exponent) {
  if (!(max > min) || exponent == 0.0) return 0.0;
  const double clamped = ClampToRange(value, min, max);
  return ClampToUnit(std::pow((clamped - min) / (max - min), 1.0 / exponent));
}

double DenormalisePower(double position, double min, double max, double exponent) {
  return ClampToRange(std::pow(ClampToUnit(position), exponent) * (max - min) + min, min, max);
}

double NormaliseOnCurve(int kind, double value, double min, double max, double exponent) {
  switch (kind) {
    case 0:
      return max == min ? 0.0 : (value - min) / (max - min);
    case 1:
      return NormaliseLogarithmic(value, min, max);
    case 2:
      return NormalisePower(value, min, max, exponent);
    case 3:
      return NormaliseCubic(value, min, max);
    default:
      return 0.0;
  }
}

double DenormaliseOnCurve(int kind, double position, double min, double max, double exponent) {
  switch (kind) {
    case 0:
      return min + (max - min) * position;
    case 1:
      return DenormaliseLogarithmic(position, min, max);
    case 2:
      return DenormalisePower(position, min, max, exponent);
    case 3:
      return DenormaliseCubic(position, min, max);
    default:
      return 0.0;
  }
}

}  // namespace velmor::data
