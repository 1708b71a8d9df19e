#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/data/BatchCount.h"
#include "velmor/data/Id.h"
#include "velmor/data/ValueVariant.h"

namespace velmor::data {

// What varies by value type: equality, whether a range bounds and clamps, the text form and
// the variant alternatives produced and accepted. Every value type specialises it with:
//   kOrdered                       - a range bounds and clamps the value
//   Equal(a, b)                    - whether a set changes nothing
//   ToString(value), FromString(text, value) -> bool
//   ToVariant(value)               - the alternative the type travels as
//   FromVariant(variant)           - the converted value of an accepted alternative, else none
// and optionally, where a type departs from the general set:
//   kHonoursForce = false          - a set is never forced into the undo list
//   kHonoursMerge = false          - every recorded change merges, whatever the caller asked
template <typename T>
struct ValueTraits;

template <typename Traits>
constexpr bool HonoursForce() {
  if constexpr (requires { Traits::kHonoursForce; }) return Traits::kHonoursForce;
  return true;
}

template <typename Traits>
constexpr bool HonoursMerge() {
  if constexpr (requires { Traits::kHonoursMerge; }) return Traits::kHonoursMerge;
  return true;
}

namespace detail {
// Fixed notation with precision 10 through a text stream; "Can't serialize!" when it fails.
std::string FormatNumber(long long value);
std::string FormatNumber(unsigned long long value);
std::string FormatNumber(double value);
// Standard formatted stream extraction; false and the output untouched when it fails.
bool ParseNumber(std::string_view text, bool& output);
bool ParseNumber(std::string_view text, int& output);
bool ParseNumber(std::string_view text, unsigned int& output);
bool ParseNumber(std::string_view text, double& output);
// Truncation toward zero that saturates at the type's bounds; NaN gives 0.
int TruncateToInt(double value);
// Truncation toward zero to 64 bits (saturating, NaN 0) whose low 32 bits are kept.
unsigned int TruncateToUnsigned(double value);
// Splits at every comma; the empty text is the empty list.
std::vector<std::string> SplitAtCommas(std::string_view text);
std::string JoinWithCommas(const std::vector<std::string>& list);
}  // namespace detail

template <>
struct ValueTraits<bool> {
  static constexpr bool kOrdered = true;
  static bool Equal(bool a, bool b) { return a == b; }
  static std::string ToString(bool value) { return detail::FormatNumber(static_cast<long long>(value)); }
  static bool FromString(std::string_view text, bool& value) { return detail::ParseNumber(text, value); }
  static ValueVariant ToVariant(bool value) { return value; }
  static std::optional<bool> FromVariant(const ValueVariant& variant);
};

template <>
struct ValueTraits<int> {
  static constexpr bool kOrdered = true;
  static bool Equal(int a, int b) { return a == b; }
  static std::string ToString(int value) { return detail::FormatNumber(static_cast<long long>(value)); }
  static bool FromString(std::string_view text, int& value) { return detail::ParseNumber(text, value); }
  static ValueVariant ToVariant(int value) { return value; }
  static std::optional<int> FromVariant(const ValueVariant& variant);
};

template <>
struct ValueTraits<unsigned int> {
  static constexpr bool kOrdered = true;
  static bool Equal(unsigned int a, unsigned int b) { return a == b; }
  static std::string ToString(unsigned int value) {
    return detail::FormatNumber(static_cast<unsigned long long>(value));
  }
  static bool FromString(std::string_view text, unsigned int& value) { return detail::ParseNumber(text, value); }
  static ValueVariant ToVariant(unsigned int value) { return value; }
  static std::optional<unsigned int> FromVariant(const ValueVariant& variant);
};

template <>
struct ValueTraits<double> {
  static constexpr bool kOrdered = true;
  // A NaN current value compares unequal to everything, so setting it again records.
  static bool Equal(double a, double b) { return a == b; }
  static std::string ToString(double value) { return detail::FormatNumber(value); }
  static bool FromString(std::string_view text, double& value) { return detail::ParseNumber(text, value); }
  static ValueVariant ToVariant(double value) { return value; }
  static std::optional<double> FromVariant(const ValueVariant& variant);
};

// Travels as a double; the text form is that of the double.
template <>
struct ValueTraits<float> {
  static constexpr bool kOrdered = true;
  static bool Equal(float a, float b) { return a == b; }
  static std::string ToString(float value) { return detail::FormatNumber(static_cast<double>(value)); }
  static bool FromString(std::string_view text, float& value);
  static ValueVariant ToVariant(float value) { return static_cast<double>(value); }
  static std::optional<float> FromVariant(const ValueVariant& variant);
};

template <>
struct ValueTraits<std::string> {
  static constexpr bool kOrdered = false;
  static bool Equal(const std::string& a, const std::string& b) { return a == b; }
  static std::string ToString(const std::string& value) { return value; }
  static bool FromString(std::string_view text, std::string& value) {
    value = std::string(text);
    return true;
  }
  static ValueVariant ToVariant(const std::string& value) { return value; }
  static std::optional<std::string> FromVariant(const ValueVariant& variant);
};

template <>
struct ValueTraits<std::vector<std::string>> {
  using List = std::vector<std::string>;
  static constexpr bool kOrdered = false;
  static bool Equal(const List& a, const List& b) { return a == b; }
  static std::string ToString(const List& value) { return detail::JoinWithCommas(value); }
  static bool FromString(std::string_view text, List& value) {
    value = detail::SplitAtCommas(text);
    return true;
  }
  static ValueVariant ToVariant(const List& value) { return value; }
  static std::optional<List> FromVariant(const ValueVariant& variant);
};

namespace detail {
// A type holding one signed 32-bit integer that travels as int and has no range.
template <typename T>
struct IntegerHolderTraits {
  static constexpr bool kOrdered = false;
  static bool Equal(T a, T b) { return a == b; }
  static std::string ToString(T value) { return FormatNumber(static_cast<long long>(value.value)); }
  static bool FromString(std::string_view text, T& value) { return ParseNumber(text, value.value); }
  static ValueVariant ToVariant(T value) { return static_cast<int>(value.value); }
  static std::optional<T> FromVariant(const ValueVariant& variant) {
    if (const auto* value = variant.Get<int>()) return T(*value);
    return std::nullopt;
  }
};
}  // namespace detail

// An identifier may be forced into the undo list, and its changes always merge.
template <>
struct ValueTraits<Id> : detail::IntegerHolderTraits<Id> {
  static constexpr bool kHonoursMerge = false;
};

// A batch counter's raise and lower are recorded unmerged when asked; it is never forced.
template <>
struct ValueTraits<BatchCount> : detail::IntegerHolderTraits<BatchCount> {
  static constexpr bool kHonoursForce = false;
};

}  // namespace velmor::data
