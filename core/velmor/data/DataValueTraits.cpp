#include "velmor/data/DataValueTraits.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "velmor/URI.h"

namespace velmor::data {

namespace detail {

namespace {

template <typename T>
std::string Format(T value) {
  std::ostringstream stream;
  stream << std::fixed << std::setprecision(10) << value;
  return stream.fail() ? std::string("Can't serialize!") : stream.str();
}

template <typename T>
bool Parse(std::string_view text, T& output) {
  std::istringstream stream{std::string(text)};
  T parsed{};
  if (!(stream >> parsed)) return false;
  output = parsed;
  return true;
}

// Truncation toward zero into the bounds of a signed integer type; NaN gives 0. Comparing
// before converting keeps the conversion defined.
template <typename Integer>
Integer Saturate(double value) {
  static_assert(std::numeric_limits<Integer>::is_signed);
  if (std::isnan(value)) return 0;
  // 2^(bits-1), exact as a double: every double strictly between the two limits converts.
  constexpr double kLimit = -static_cast<double>(std::numeric_limits<Integer>::lowest());
  if (value <= -kLimit) return std::numeric_limits<Integer>::lowest();
  if (value >= kLimit) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(value);
}

}  // namespace

std::string FormatNumber(long long value) { return Format(value); }
std::string FormatNumber(unsigned long long value) { return Format(value); }
std::string FormatNumber(double value) { return Format(value); }

bool ParseNumber(std::string_view text, bool& output) { return Parse(text, output); }
bool ParseNumber(std::string_view text, int& output) { return Parse(text, output); }
bool ParseNumber(std::string_view text, unsigned int& output) { return Parse(text, output); }
bool ParseNumber(std::string_view text, double& output) { return Parse(text, output); }

int TruncateToInt(double value) { return Saturate<int>(value); }

unsigned int TruncateToUnsigned(double value) {
  return static_cast<unsigned int>(static_cast<std::uint64_t>(Saturate<std::int64_t>(value)));
}

std::vector<std::string> SplitAtCommas(std::string_view text) { return SplitString(text, ",", false); }

std::string JoinWithCommas(const std::vector<std::string>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) text += ",";
    text += list[i];
  }
  return text;
}

}  // namespace detail

std::optional<bool> ValueTraits<bool>::FromVariant(const ValueVariant& variant) {
  if (const auto* value = variant.Get<bool>()) return *value;
  return std::nullopt;
}

std::optional<int> ValueTraits<int>::FromVariant(const ValueVariant& variant) {
  if (const auto* value = variant.Get<int>()) return *value;
  if (const auto* value = variant.Get<double>()) return detail::TruncateToInt(*value);
  return std::nullopt;
}

std::optional<unsigned int> ValueTraits<unsigned int>::FromVariant(const ValueVariant& variant) {
  if (const auto* value = variant.Get<unsigned int>()) return *value;
  if (const auto* value = variant.Get<int>()) return static_cast<unsigned int>(*value);
  if (const auto* value = variant.Get<double>()) return detail::TruncateToUnsigned(*value);
  return std::nullopt;
}

std::optional<double> ValueTraits<double>::FromVariant(const ValueVariant& variant) {
  if (const auto* value = variant.Get<double>()) return *value;
  if (const auto* value = variant.Get<int>()) return static_cast<double>(*value);
  return std::nullopt;
}

bool ValueTraits<float>::FromString(std::string_view text, float& value) {
  double number = 0.0;
  if (!detail::ParseNumber(text, number)) return false;
  value = static_cast<float>(number);
  return true;
}

std::optional<float> ValueTraits<float>::FromVariant(const ValueVariant& variant) {
  if (const auto converted = ValueTraits<double>::FromVariant(variant)) return static_cast<float>(*converted);
  return std::nullopt;
}

std::optional<std::string> ValueTraits<std::string>::FromVariant(const ValueVariant& variant) {
  if (const auto* value = variant.Get<std::string>()) return *value;
  return std::nullopt;
}

std::optional<std::vector<std::string>> ValueTraits<std::vector<std::string>>::FromVariant(
    const ValueVariant& variant) {
  if (const auto* value = variant.Get<std::vector<std::string>>()) return *value;
  if (variant.Is<empty_vector>()) return List();
  if (const auto* value = variant.Get<std::string>()) return detail::SplitAtCommas(*value);
  return std::nullopt;
}

}  // namespace velmor::data
