#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "velmor/Color.h"
#include "velmor/data/DataValueTraits.h"
#include "velmor/data/TriggerRange.h"

namespace velmor::data {

// Every enumeration: a signed 32-bit integer that travels as its decimal text, in the variant
// and in "data" alike (a JSON number is refused). Any integer is accepted; never clamped.
template <typename E>
  requires std::is_enum_v<E>
struct ValueTraits<E> {
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  static bool Equal(E a, E b) { return a == b; }
  static std::string ToString(E value) { return std::to_string(static_cast<std::int32_t>(value)); }
  static bool FromString(std::string_view text, E& value) {
    int number = 0;
    if (!detail::ParseNumber(text, number)) return false;
    value = static_cast<E>(number);
    return true;
  }
  static ValueVariant ToVariant(E value) { return ToString(value); }
  static std::optional<E> FromVariant(const ValueVariant& variant) {
    E value{};
    const auto* text = variant.Get<std::string>();
    if (text == nullptr || !FromString(*text, value)) return std::nullopt;
    return value;
  }
};

// A colour: "rrggbbaa" as text, the colour alternative in the variant, which also takes "#"
// followed by six or eight hexadecimal digits.
template <>
struct ValueTraits<Color> {
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  static bool Equal(const Color& a, const Color& b) { return a == b; }
  static std::string ToString(const Color& value) { return value.ToHexString(); }
  // Six or eight characters that are not hexadecimal are refused; any other length gives
  // the fallback colour.
  static bool FromString(std::string_view text, Color& value);
  static ValueVariant ToVariant(const Color& value) { return value; }
  static std::optional<Color> FromVariant(const ValueVariant& variant);
};

// A trigger range: "first-second" as text and in the variant. Stored texts read leniently
// (a piece that does not read is 0); the variant, which commands fill, must hold two numbers
// up to 65535.
template <>
struct ValueTraits<audio::TriggerRange> {
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  static bool Equal(const audio::TriggerRange& a, const audio::TriggerRange& b) { return a == b; }
  static std::string ToString(const audio::TriggerRange& value) { return audio::TriggerRangeToText(value); }
  static bool FromString(std::string_view text, audio::TriggerRange& value) {
    return audio::TriggerRangeFromText(text, value);
  }
  static ValueVariant ToVariant(const audio::TriggerRange& value) { return audio::TriggerRangeToVariant(value); }
  static std::optional<audio::TriggerRange> FromVariant(const ValueVariant& variant);
};

// An unsigned 16-bit number: decimal text, also in the variant. Stored texts read leniently
// (the low 16 bits; 0 when the text does not read); the variant must hold a number up to 65535.
template <>
struct ValueTraits<unsigned short> {
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = true;
  static bool Equal(unsigned short a, unsigned short b) { return a == b; }
  static std::string ToString(unsigned short value) { return std::to_string(value); }
  static bool FromString(std::string_view text, unsigned short& value);
  static ValueVariant ToVariant(unsigned short value) { return ToString(value); }
  static std::optional<unsigned short> FromVariant(const ValueVariant& variant);
};

}  // namespace velmor::data
