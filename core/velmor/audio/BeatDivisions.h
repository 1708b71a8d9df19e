#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::musical_theory {

// The note lengths that beat-synced effects snap their times to, and the beat multipliers of
// the effect units. Read-only tables; any thread.

enum BeatDivisionClass : std::int32_t {
  kStraightDivision = 0,
  kDottedDivision = 1,   // 3/2 of the straight length
  kTripletDivision = 2,  // 2/3 of the straight length
  kAnyDivision = 3,
};

struct BeatDivision {
  double lengthInBeats;
  std::int32_t divisionClass;
  std::string_view name;
};

constexpr std::size_t kBeatDivisionCount = 33;

// Ordered by length: 1/32 of a beat to 48 beats.
const std::array<BeatDivision, kBeatDivisionCount>& GetBeatDivisions();

// The index (0 to 32) of the division of the class nearest to the length; a length on the
// midpoint between two candidates goes to the longer one. Any other class than the four is
// taken as any class.
std::int32_t NearestBeatDivision(double lengthInBeats, std::int32_t divisionClass);

constexpr std::int32_t kNoBeatMultiplier = 14;

// The multiplier at an index 0 to 14 (14 is none and gives 0); throws std::out_of_range for
// any other index.
double BeatMultiplierValue(std::int32_t index);
// "1/32" … "32/1"; empty for index 14. Throws std::out_of_range outside 0 to 14.
std::string_view BeatMultiplierName(std::int32_t index);
// The index whose value equals the value exactly, if any.
std::optional<std::int32_t> BeatMultiplierIndex(double value);

}  // namespace velmor::musical_theory
