#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "velmor/Constants.h"
#include "velmor/SplitByComma.h"
#include "velmor/Version.h"

namespace velmor {
namespace {

TEST(ConstantsTest, FormatVersionWritesThePatchOnlyWhenPresent) {
  EXPECT_EQ(FormatVersion({1, 7, 3, true}), "1.7.3");
  EXPECT_EQ(FormatVersion({1, 7, 3, false}), "1.7");
  EXPECT_EQ(FormatVersion({10, 0, 0, true}), "10.0.0");
}

struct SplitCase {
  std::string text;
  std::vector<std::string> pieces;
};

TEST(ConstantsTest, SplitByCommaKeepsEveryPieceUntrimmed) {
  const SplitCase cases[] = {
      {"", {""}},        {"a", {"a"}},    {"a,b", {"a", "b"}},         {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}}, {",", {"", ""}}, {" a , b ", {" a ", " b "}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitByComma(c.text), c.pieces) << '"' << c.text << '"';
}

TEST(ConstantsTest, AttributeMapsAgreeInBothDirections) {
  for (const AttributeMap* map : {&DECK_AND_INSTRUMENT_ATTRIBUTES, &CONTENT_FILE_ATTRIBUTES}) {
    EXPECT_EQ(map->numberByKey.size(), map->keyByNumber.size()) << "no number serves two keys";
    for (const auto& [key, number] : map->numberByKey) EXPECT_EQ(map->keyByNumber.at(number), key);
  }
  EXPECT_EQ(DECK_AND_INSTRUMENT_ATTRIBUTES.numberByKey.size(), 13u);
  EXPECT_EQ(DECK_AND_INSTRUMENT_ATTRIBUTES.numberByKey.at("part_of_set"), 24);
  EXPECT_EQ(DECK_AND_INSTRUMENT_ATTRIBUTES.keyByNumber.at(7), "artist");
  EXPECT_FALSE(DECK_AND_INSTRUMENT_ATTRIBUTES.numberByKey.contains("name"));
  EXPECT_FALSE(DECK_AND_INSTRUMENT_ATTRIBUTES.keyByNumber.contains(5));

  EXPECT_EQ(CONTENT_FILE_ATTRIBUTES.numberByKey.size(), 14u);
  EXPECT_EQ(CONTENT_FILE_ATTRIBUTES.keyByNumber.at(5), "type");
  EXPECT_EQ(CONTENT_FILE_ATTRIBUTES.keyByNumber.at(12), "name");
  EXPECT_EQ(CONTENT_FILE_ATTRIBUTES.numberByKey.at("track_number"), 25);
  EXPECT_FALSE(CONTENT_FILE_ATTRIBUTES.numberByKey.contains("part_of_set"));
}

TEST(ConstantsTest, BeatDivisionsArePowersOfTwoFromAQuarterOfAQuarter) {
  ASSERT_EQ(BEAT_DIVISIONS.size(), 11u);
  for (const auto& [index, beats] : BEAT_DIVISIONS) EXPECT_EQ(beats, std::ldexp(1.0, index - 4)) << index;
  EXPECT_EQ(BEAT_DIVISIONS.begin()->first, 0);
  EXPECT_EQ(BEAT_DIVISIONS.at(4), 1.0);
  EXPECT_FALSE(BEAT_DIVISIONS.contains(-1));
  EXPECT_FALSE(BEAT_DIVISIONS.contains(11));
}

}  // namespace
}  // namespace velmor
