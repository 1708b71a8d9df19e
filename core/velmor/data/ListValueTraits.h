#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "velmor/Color.h"
#include "velmor/data/DataValueTraits.h"
#include "velmor/data/Id.h"

namespace velmor::data {

namespace detail {

// The elements' texts joined by ",".
template <typename List, typename Write>
std::string JoinElements(const List& list, Write write) {
  std::vector<std::string> pieces;
  pieces.reserve(list.size());
  for (const auto& element : list) pieces.push_back(write(element));
  return JoinWithCommas(pieces);
}

// The elements of the pieces between commas that read(piece, element) accepts, in order.
template <typename Element, typename Read>
std::vector<Element> ReadElements(std::string_view text, Read read) {
  std::vector<Element> list;
  for (const std::string& piece : SplitAtCommas(text)) {
    Element element{};
    if (read(piece, element)) list.push_back(std::move(element));
  }
  return list;
}

}  // namespace detail

// A list of numbers or bools: elements in their single value's text form joined by ",", and
// their own list alternative in the variant. Pieces that do not read are dropped. A list of
// ints also takes a list of doubles (truncated toward zero).
template <typename T>
struct NumberListTraits {
  using List = std::vector<T>;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  static bool Equal(const List& a, const List& b) { return a == b; }
  static std::string ToString(const List& value) { return detail::JoinElements(value, ValueTraits<T>::ToString); }
  static bool FromString(std::string_view text, List& value) {
    value = detail::ReadElements<T>(
        text, [](std::string_view piece, T& element) { return ValueTraits<T>::FromString(piece, element); });
    return true;
  }
  static ValueVariant ToVariant(const List& value) { return value; }
  static std::optional<List> FromVariant(const ValueVariant& variant) {
    if (const auto* list = variant.Get<List>()) return *list;
    if (variant.Is<empty_vector>()) return List();
    if constexpr (std::is_same_v<T, int>) {
      if (const auto* doubles = variant.Get<std::vector<double>>()) {
        List list;
        for (const double element : *doubles) list.push_back(detail::TruncateToInt(element));
        return list;
      }
    }
    if (const auto* text = variant.Get<std::string>()) {
      List list;
      FromString(*text, list);
      return list;
    }
    return std::nullopt;
  }
};

template <>
struct ValueTraits<std::vector<double>> : NumberListTraits<double> {};
template <>
struct ValueTraits<std::vector<int>> : NumberListTraits<int> {};
template <>
struct ValueTraits<std::vector<bool>> : NumberListTraits<bool> {};
template <>
struct ValueTraits<std::vector<unsigned int>> : NumberListTraits<unsigned int> {};

// Lists that travel as their text form in the variant, which also takes an empty list. Self
// gives ToString and FromString.
template <typename Self, typename Element>
struct TextListTraits {
  using List = std::vector<Element>;
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  static bool Equal(const List& a, const List& b) { return a == b; }
  static ValueVariant ToVariant(const List& value) { return Self::ToString(value); }
  static std::optional<List> FromVariant(const ValueVariant& variant) {
    if (variant.Is<empty_vector>()) return List();
    List list;
    const auto* text = variant.Get<std::string>();
    if (text == nullptr || !Self::FromString(*text, list)) return std::nullopt;
    return list;
  }
};

// Pairs of doubles written "first|second"; an empty piece reads as (0, 0), a piece without
// "|" or with a side that does not read is dropped.
template <>
struct ValueTraits<std::vector<std::pair<double, double>>>
    : TextListTraits<ValueTraits<std::vector<std::pair<double, double>>>, std::pair<double, double>> {
  static std::string ToString(const List& value);
  static bool FromString(std::string_view text, List& value);
};

// Colours as "rrggbbaa"; every piece, an empty one included, is one colour, and a piece of six
// or eight characters that are not hexadecimal refuses the whole text.
template <>
struct ValueTraits<std::vector<Color>> : TextListTraits<ValueTraits<std::vector<Color>>, Color> {
  static std::string ToString(const List& value);
  static bool FromString(std::string_view text, List& value);
};

// Lists and sets of identifiers: decimal integers joined by ",", the list-of-int alternative
// in the variant (a set in its iteration order). Reading text adds to what is held.
template <typename Collection>
struct IdCollectionTraits {
  static constexpr bool kHonoursForce = false;
  static constexpr bool kHonoursMerge = false;
  static constexpr bool kOrdered = false;
  // A set compares without order.
  static bool Equal(const Collection& a, const Collection& b) { return a == b; }
  static std::string ToString(const Collection& value) {
    return detail::JoinElements(value, ValueTraits<Id>::ToString);
  }
  static bool FromString(std::string_view text, Collection& value) {
    for (const Id id : detail::ReadElements<Id>(text, ValueTraits<Id>::FromString)) Add(value, id);
    return true;
  }
  static ValueVariant ToVariant(const Collection& value) {
    return std::vector<int>(value.begin(), value.end());
  }
  static std::optional<Collection> FromVariant(const ValueVariant& variant) {
    if (variant.Is<empty_vector>()) return Collection();
    const auto* list = variant.Get<std::vector<int>>();
    if (list == nullptr) return std::nullopt;
    Collection collection;
    for (const int id : *list) Add(collection, id);
    return collection;
  }

 private:
  static void Add(std::vector<Id>& list, Id id) { list.push_back(id); }
  static void Add(std::unordered_set<Id>& set, Id id) { set.insert(id); }
};

template <>
struct ValueTraits<std::vector<Id>> : IdCollectionTraits<std::vector<Id>> {};
template <>
struct ValueTraits<std::unordered_set<Id>> : IdCollectionTraits<std::unordered_set<Id>> {};

}  // namespace velmor::data
