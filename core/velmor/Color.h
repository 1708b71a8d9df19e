#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// A colour of four components, each nominally 0 to 1. Text form: "rrggbbaa".
struct Color {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 0.0;

  // Eight hexadecimal digits as RRGGBBAA, six as RRGGBB with alpha 1; a text of any other
  // length gives magenta at 80 %. A text of six or eight characters that does not begin with
  // a hexadecimal number throws std::invalid_argument.
  static Color FromHexString(std::string_view text);
  // The colour of a text of exactly six or eight hexadecimal digits and nothing else; no value
  // for any other text. For texts from commands and files, which must not throw.
  static std::optional<Color> TryFromHexString(std::string_view text);
  // Eight lower-case digits; each component is clamped to 0..1 first (NaN counts as 0).
  std::string ToHexString() const;

  // Hue, saturation and value in 0 to 1; a hue outside that range gives black.
  static Color FromHsv(double hue, double saturation, double value, double alpha);
  static Color FromRgbBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace velmor
