#include "velmor/metadata/MetadataValues.h"

#include <algorithm>
#include <cmath>

namespace velmor::metadata {
namespace {

// Out-of-range or NaN components (from damaged files) must not reach the integer conversion.
std::uint32_t ComponentByte(double component) {
  if (std::isnan(component)) return 0;
  return static_cast<std::uint32_t>(std::clamp(component, 0.0, 1.0) * 255.0);
}

}  // namespace

Colour Colour::FromRgb(std::uint32_t rgb) {
  return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

std::uint32_t Colour::ToRgb() const {
  return ((ComponentByte(red) << 16) & 0xFFFFFF) | ((ComponentByte(green) << 8) & 0xFFFF) |
         (ComponentByte(blue) & 0xFF);
}

}  // namespace velmor::metadata
