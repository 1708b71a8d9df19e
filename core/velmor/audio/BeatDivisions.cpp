#include "velmor/audio/BeatDivisions.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmor::musical_theory {
namespace {

constexpr std::array<BeatDivision, kBeatDivisionCount> kDivisions{{
    {1.0 / 32, kStraightDivision, "1/32"}, {1.0 / 24, kTripletDivision, "1/16 T"},
    {3.0 / 64, kDottedDivision, "1/32 D"}, {1.0 / 16, kStraightDivision, "1/16"},
    {1.0 / 12, kTripletDivision, "1/8 T"}, {3.0 / 32, kDottedDivision, "1/16 D"},
    {1.0 / 8, kStraightDivision, "1/8"},   {1.0 / 6, kTripletDivision, "1/4 T"},
    {3.0 / 16, kDottedDivision, "1/8 D"},  {1.0 / 4, kStraightDivision, "1/4"},
    {1.0 / 3, kTripletDivision, "1/2 T"},  {3.0 / 8, kDottedDivision, "1/4 D"},
    {1.0 / 2, kStraightDivision, "1/2"},   {2.0 / 3, kTripletDivision, "1 T"},
    {3.0 / 4, kDottedDivision, "1/2 D"},   {1.0, kStraightDivision, "1"},
    {4.0 / 3, kTripletDivision, "2 T"},    {3.0 / 2, kDottedDivision, "1 D"},
    {2.0, kStraightDivision, "2"},         {8.0 / 3, kTripletDivision, "4 T"},
    {3.0, kDottedDivision, "2 D"},         {4.0, kStraightDivision, "4"},
    {16.0 / 3, kTripletDivision, "8 T"},   {6.0, kDottedDivision, "4 D"},
    {8.0, kStraightDivision, "8"},         {32.0 / 3, kTripletDivision, "16 T"},
    {12.0, kDottedDivision, "8 D"},        {16.0, kStraightDivision, "16"},
    {64.0 / 3, kTripletDivision, "32 T"},  {24.0, kDottedDivision, "16 D"},
    {32.0, kStraightDivision, "32"},       {128.0 / 3, kTripletDivision, "64 T"},
    {48.0, kDottedDivision, "32 D"},
}};

struct Multiplier {
  double value;
  std::string_view name;
};

constexpr std::array<Multiplier, 15> kMultipliers{{
    {0.03125, "1/32"},
    {0.0625, "1/16"},
    {0.125, "1/8"},
    {0.16666, "1/6"},
    {0.25, "1/4"},
    {0.5, "1/2"},
    {0.75, "3/4"},
    {1.0, "1/1"},
    {1.5, "3/2"},
    {2.0, "2/1"},
    {4.0, "4/1"},
    {8.0, "8/1"},
    {16.0, "16/1"},
    {32.0, "32/1"},
    {0.0, ""},
}};

const Multiplier& MultiplierAt(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(kMultipliers.size())) {
    throw std::out_of_range("Beat multiplier index out of range: " + std::to_string(index));
  }
  return kMultipliers[static_cast<std::size_t>(index)];
}

}  // namespace

const std::array<BeatDivision, kBeatDivisionCount>& GetBeatDivisions() { return kDivisions; }

std::int32_t NearestBeatDivision(double lengthInBeats, std::int32_t divisionClass) {
  const bool any = divisionClass < kStraightDivision || divisionClass >= kAnyDivision;
  const auto candidate = [&](std::size_t index) { return any || kDivisions[index].divisionClass == divisionClass; };
  std::optional<std::size_t> shorter;
  for (std::size_t index = 0; index < kDivisions.size(); ++index) {
    if (!candidate(index)) continue;
    if (kDivisions[index].lengthInBeats > lengthInBeats) {
      if (!shorter) return static_cast<std::int32_t>(index);
      const double upper = kDivisions[index].lengthInBeats;
      const double midpoint = upper - (upper - kDivisions[*shorter].lengthInBeats) * 0.5;
      return static_cast<std::int32_t>(lengthInBeats < midpoint ? *shorter : index);
    }
    shorter = index;
  }
  return static_cast<std::int32_t>(shorter.value_or(0));
}

double BeatMultiplierValue(std::int32_t index) { return MultiplierAt(index).value; }

std::string_view BeatMultiplierName(std::int32_t index) { return MultiplierAt(index).name; }

std::optional<std::int32_t> BeatMultiplierIndex(double value) {
  const auto found = std::find_if(kMultipliers.begin(), kMultipliers.end(),
                                  [value](const Multiplier& entry) { return entry.value == value; });
  if (found == kMultipliers.end()) return std::nullopt;
  return static_cast<std::int32_t>(found - kMultipliers.begin());
}

}  // namespace velmor::musical_theory
