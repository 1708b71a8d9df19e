#include <gtest/gtest.h>

#include <stdexcept>

#include "velmor/audio/BeatDivisions.h"

namespace velmor::musical_theory {
namespace {

struct NearestCase {
  double length;
  std::int32_t divisionClass;
  std::int32_t expected;
};

TEST(BeatDivisions, NearestDivisionOfAClassTakesTheLongerOneOnTheMidpoint) {
  const NearestCase cases[] = {
      {0.25, kAnyDivision, 9},      {0.25, kTripletDivision, 10},  // 1/6 and 1/3 meet at exactly 0.25
      {0.001, kStraightDivision, 0}, {100, kAnyDivision, 32},
      {100, kStraightDivision, 30}, {100, kTripletDivision, 31},
      {1.2, kDottedDivision, 17},   {1.1, kDottedDivision, 14},
      {0.0, kDottedDivision, 2},    {48, kAnyDivision, 32},
      {1.0, 7, 15},  // an unknown class is taken as any
  };
  for (const NearestCase& test : cases) {
    EXPECT_EQ(NearestBeatDivision(test.length, test.divisionClass), test.expected)
        << test.length << " of class " << test.divisionClass;
  }
}

TEST(BeatDivisions, TablesRunByLengthAndNameTheirForms) {
  const auto& divisions = GetBeatDivisions();
  for (std::size_t i = 1; i < divisions.size(); ++i) EXPECT_LT(divisions[i - 1].lengthInBeats, divisions[i].lengthInBeats);
  EXPECT_EQ(divisions[19].name, "4 T");
  EXPECT_EQ(divisions[19].lengthInBeats, 8.0 / 3.0);
  EXPECT_EQ(divisions[32].name, "32 D");

  EXPECT_EQ(BeatMultiplierValue(3), 0.16666);
  EXPECT_EQ(BeatMultiplierValue(kNoBeatMultiplier), 0.0);
  EXPECT_EQ(BeatMultiplierName(13), "32/1");
  EXPECT_EQ(BeatMultiplierIndex(1.5), 8);
  EXPECT_EQ(BeatMultiplierIndex(1.0 / 6.0), std::nullopt);
  EXPECT_THROW(BeatMultiplierValue(15), std::out_of_range);
  EXPECT_THROW(BeatMultiplierValue(-1), std::out_of_range);
}

}  // namespace
}  // namespace velmor::musical_theory
