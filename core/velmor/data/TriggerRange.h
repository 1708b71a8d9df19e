#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velmor/data/ValueVariant.h"

namespace velmor::audio {

// The range of note numbers or velocities that trigger a sample.
struct TriggerRange {
  std::uint16_t first = 0;
  std::uint16_t second = 0;

  friend bool operator==(const TriggerRange&, const TriggerRange&) = default;
};

// "first-second" in decimal: 0 and 127 give "0-127".
std::string TriggerRangeToText(const TriggerRange& range);
// The text must divide at "-" into exactly two pieces, else false and the range unchanged.
// Each piece is read as an unsigned number (white space before it skipped, anything after it
// ignored), 0 when it does not read; its low 16 bits are stored.
bool TriggerRangeFromText(std::string_view text, TriggerRange& range);
// The range of a text from a command: both pieces must read as numbers up to 65535.
std::optional<TriggerRange> TriggerRangeFromTextStrict(std::string_view text);
velmor::data::ValueVariant TriggerRangeToVariant(const TriggerRange& range);

}  // namespace velmor::audio
