#include "velmor/data/ValueTypeTraits.h"

#include "velmor/data/UnsignedText.h"

namespace velmor::data {

bool ValueTraits<Color>::FromString(std::string_view text, Color& value) {
  if (text.size() != 6 && text.size() != 8) {
    value = Color::FromHexString(text);
    return true;
  }
  const auto color = Color::TryFromHexString(text);
  if (!color) return false;
  value = *color;
  return true;
}

std::optional<Color> ValueTraits<Color>::FromVariant(const ValueVariant& variant) {
  if (const auto* color = variant.Get<Color>()) return *color;
  const auto* text = variant.Get<std::string>();
  if (text == nullptr || text->empty() || text->front() != '#') return std::nullopt;
  Color color;
  if (!FromString(std::string_view(*text).substr(1), color)) return std::nullopt;
  return color;
}

std::optional<audio::TriggerRange> ValueTraits<audio::TriggerRange>::FromVariant(const ValueVariant& variant) {
  const auto* text = variant.Get<std::string>();
  if (text == nullptr) return std::nullopt;
  return audio::TriggerRangeFromTextStrict(*text);
}

bool ValueTraits<unsigned short>::FromString(std::string_view text, unsigned short& value) {
  value = detail::ReadLow16Bits(text);
  return true;
}

std::optional<unsigned short> ValueTraits<unsigned short>::FromVariant(const ValueVariant& variant) {
  const auto* text = variant.Get<std::string>();
  if (text == nullptr) return std::nullopt;
  return detail::ReadUnsigned16(*text);
}

}  // namespace velmor::data
