#include "velmor/data/ListValueTraits.h"

#include "velmor/data/ValueTypeTraits.h"

namespace velmor::data {

std::string ValueTraits<std::vector<std::pair<double, double>>>::ToString(const List& value) {
  return detail::JoinElements(value, [](const std::pair<double, double>& pair) {
    return detail::FormatNumber(pair.first) + "|" + detail::FormatNumber(pair.second);
  });
}

bool ValueTraits<std::vector<std::pair<double, double>>>::FromString(std::string_view text, List& value) {
  value = detail::ReadElements<std::pair<double, double>>(
      text, [](std::string_view piece, std::pair<double, double>& pair) {
        if (piece.empty()) return true;
        const auto bar = piece.find('|');
        return bar != std::string_view::npos && detail::ParseNumber(piece.substr(0, bar), pair.first) &&
               detail::ParseNumber(piece.substr(bar + 1), pair.second);
      });
  return true;
}

std::string ValueTraits<std::vector<Color>>::ToString(const List& value) {
  return detail::JoinElements(value, [](const Color& color) { return color.ToHexString(); });
}

bool ValueTraits<std::vector<Color>>::FromString(std::string_view text, List& value) {
  bool refused = false;
  List read = detail::ReadElements<Color>(text, [&refused](std::string_view piece, Color& color) {
    const bool accepted = ValueTraits<Color>::FromString(piece, color);
    refused = refused || !accepted;
    return accepted;
  });
  if (refused) return false;
  value = std::move(read);
  return true;
}

}  // namespace velmor::data
