#pragma once

namespace velmor::data {

// The non-linear curves between a value in [min, max] and a control position in [0, 1].
// Positions and values outside their intervals are clamped; NaN passes through unchanged.

// Logarithmic (base 2) curve; needs min > 0. A range whose max does not exceed its min gives 0.
double NormaliseLogarithmic(double value, double min, double max);
double DenormaliseLogarithmic(double position, double min, double max);

// Cubic curve; the normaliser uses the double nearest to one third as exponent. A range whose
// max does not exceed its min normalises to 0.
double NormaliseCubic(double value, double min, double max);
double DenormaliseCubic(double position, double min, double max);

// Power curve: position = ((value - min) / (max - min)) ^ (1 / exponent). A range whose max
// does not exceed its min, or an exponent of 0, normalises to 0.
double NormalisePower(double value, double min, double max, double exponent);
double DenormalisePower(double position, double min, double max, double exponent);

// The curve of a range kind (0 linear, 1 logarithmic, 2 power, 3 cubic); any other kind gives
// 0. The linear curve neither clamps nor needs an ordered range: its position is
// (value - min) / (max - min), 0 when the ends are equal, and its value min + (max - min) x
// position.
double NormaliseOnCurve(int kind, double value, double min, double max, double exponent);
double DenormaliseOnCurve(int kind, double position, double min, double max, double exponent);

}  // namespace velmor::data
