#include "velmor/data/TriggerRange.h"

#include <string_view>
#include <utility>

#include "velmor/data/UnsignedText.h"

namespace velmor::audio {
namespace {

// The pieces between the "-" characters; none unless there are exactly two.
std::optional<std::pair<std::string_view, std::string_view>> SplitAtDash(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos || text.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, dash), text.substr(dash + 1)};
}

}  // namespace

std::string TriggerRangeToText(const TriggerRange& range) {
  return std::to_string(range.first) + "-" + std::to_string(range.second);
}

bool TriggerRangeFromText(std::string_view text, TriggerRange& range) {
  const auto pieces = SplitAtDash(text);
  if (!pieces) return false;
  range.first = data::detail::ReadLow16Bits(pieces->first);
  range.second = data::detail::ReadLow16Bits(pieces->second);
  return true;
}

std::optional<TriggerRange> TriggerRangeFromTextStrict(std::string_view text) {
  const auto pieces = SplitAtDash(text);
  if (!pieces) return std::nullopt;
  const auto first = data::detail::ReadUnsigned16(pieces->first);
  const auto second = data::detail::ReadUnsigned16(pieces->second);
  if (!first || !second) return std::nullopt;
  return TriggerRange{*first, *second};
}

data::ValueVariant TriggerRangeToVariant(const TriggerRange& range) { return TriggerRangeToText(range); }

}  // namespace velmor::audio
