#include "velmor/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velmor {
namespace {

constexpr Color kUnreadableColor{1.0, 0.0, 1.0, 0.8};

double Channel(std::uint32_t bits, int shift) { return static_cast<double>((bits >> shift) & 0xFFu) / 255.0; }

Color FromPackedBits(std::uint32_t bits, std::size_t digits) {
  if (digits == 8) return {Channel(bits, 24), Channel(bits, 16), Channel(bits, 8), Channel(bits, 0)};
  return {Channel(bits, 16), Channel(bits, 8), Channel(bits, 0), 1.0};
}

std::uint32_t PackedChannel(double component, int shift) {
  const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
  return (static_cast<std::uint32_t>(clamped * 255.0) & 0xFFu) << shift;
}

}  // namespace

Color Color::FromHexString(std::string_view text) {
  if (text.size() != 8 && text.size() != 6) return kUnreadableColor;
  // Read as the standard unsigned conversion does: blanks, a sign and "0x" are accepted.
  const std::string terminated(text);
  char* end = nullptr;
  const unsigned long bits = std::strtoul(terminated.c_str(), &end, 16);
  if (end == terminated.c_str()) throw std::invalid_argument("invalid stoul argument");
  return FromPackedBits(static_cast<std::uint32_t>(bits), text.size());
}

std::optional<Color> Color::TryFromHexString(std::string_view text) {
  if (text.size() != 8 && text.size() != 6) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return FromHexString(text);
}

std::string Color::ToHexString() const {
  const std::uint32_t bits =
      PackedChannel(red, 24) | PackedChannel(green, 16) | PackedChannel(blue, 8) | PackedChannel(alpha, 0);
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned int>(bits));
  return text;
}

Color Color::FromHsv(double hue, double saturation, double value, double alpha) {
  if (!(hue >= 0.0 && hue <= 1.0)) return {0.0, 0.0, 0.0, alpha};
  const double h = hue == 1.0 ? 0.0 : hue * 6.0;
  const double i = std::floor(h);
  const double f = h - i;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - f * saturation);
  const double t = value * (1.0 - (1.0 - f) * saturation);
  switch (static_cast<int>(i)) {
    case 0: return {value, t, p, alpha};
    case 1: return {q, value, p, alpha};
    case 2: return {p, value, t, alpha};
    case 3: return {p, q, value, alpha};
    case 4: return {t, p, value, alpha};
    default: return {value, p, q, alpha};
  }
}

Color Color::FromRgbBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

}  // namespace velmor
