#include "velmor/metadata/Overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "velmor/metadata/MetadataValues.h"

namespace velmor::metadata {
namespace {

std::vector<std::uint8_t> Counting(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

TEST(OverviewTest, BuildingFromBytesFillsWholeColumnsAndPadsTheLastOne) {
  const auto bytes = Counting(100);
  const Overview overview(bytes.data(), bytes.size());
  EXPECT_TRUE(overview.finalised);
  EXPECT_EQ(overview.last_column, 6);
  ASSERT_EQ(overview.columns->size(), Overview::kDataSize);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), overview.columns->begin()));
  EXPECT_TRUE(std::all_of(overview.columns->begin() + 100, overview.columns->end(), [](auto b) { return b == 0; }));
}

TEST(OverviewTest, BuildingUsesAtMostAllColumns) {
  const auto bytes = Counting(Overview::kDataSize + 10);
  const Overview overview(bytes.data(), bytes.size());
  EXPECT_EQ(overview.last_column, 239);
  EXPECT_EQ(overview.columns->size(), Overview::kDataSize);

  const Overview empty(bytes.data(), 0);
  EXPECT_TRUE(empty.finalised);
  EXPECT_EQ(empty.last_column, -1);
  EXPECT_TRUE(empty.columns->empty());
}

TEST(OverviewTest, CopiesShareFinalisedBytesAndCopyUnfinishedOnes) {
  const auto bytes = Counting(Overview::kDataSize);
  const Overview finalised(bytes.data(), bytes.size());
  EXPECT_EQ(Overview(finalised).columns, finalised.columns);

  Overview unfinished;
  unfinished.columns->assign(Overview::kDataSize, 1);
  unfinished.last_column = 2;
  Overview copy;
  copy = unfinished;
  (*copy.columns)[0] = 5;
  EXPECT_EQ((*unfinished.columns)[0], 1);
  EXPECT_EQ(copy.last_column, 2);
  EXPECT_FALSE(copy.finalised);
}

TEST(OverviewTest, MoveLeavesTheSourceEmpty) {
  const auto bytes = Counting(Overview::kDataSize);
  Overview source(bytes.data(), bytes.size());
  const auto data = source.columns;
  Overview target;
  target = std::move(source);
  EXPECT_EQ(target.columns, data);
  EXPECT_TRUE(target.finalised);
  // The moved-from state is part of the contract.
  ASSERT_NE(source.columns, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(source.columns->empty());
  EXPECT_FALSE(source.finalised);
  EXPECT_EQ(source.last_column, -1);
}

TEST(ColourTest, ConvertsToAndFromTwentyFourBitValues) {
  const Colour orange = Colour::FromRgb(0xFF8000);
  EXPECT_DOUBLE_EQ(orange.red, 1.0);
  EXPECT_DOUBLE_EQ(orange.green, 128.0 / 255.0);
  EXPECT_DOUBLE_EQ(orange.blue, 0.0);
  EXPECT_DOUBLE_EQ(orange.alpha, 1.0);
  for (const std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFF8000u, 0x01FE7Fu}) {
    EXPECT_EQ(Colour::FromRgb(rgb).ToRgb(), rgb) << std::hex << rgb;
  }
  EXPECT_EQ(Colour::FromRgb(0xAB123456u).ToRgb(), 0x123456u);
  EXPECT_EQ((Colour{0.999, 0.5, 0.0, 1.0}).ToRgb(), 0xFE7F00u);
}

TEST(ColourTest, DamagedComponentsStayWithinTheirByte) {
  EXPECT_EQ((Colour{2.0, -1.0, std::nan(""), 1.0}).ToRgb(), 0xFF0000u);
}

}  // namespace
}  // namespace velmor::metadata
