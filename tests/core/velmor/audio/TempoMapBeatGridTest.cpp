#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/audio/TempoMapBeatGrid.h"

namespace velmor::musical_theory {
namespace {

constexpr double kQuarter = 0.25;

TempoMap Markers(std::vector<TempoMarker> tempos, TimeSignature meter = TimeSignature()) {
  return TempoMap(std::move(tempos), {{0.0, 0, meter}});
}

TEST(TempoMapBeatGridTest, OnlyWholeBarsOfFourFourFitABeatGrid) {
  // At 120 beats per minute a beat lasts half a second.
  const TempoMarker last{10.0, 0, 120.0, kQuarter, 0};
  EXPECT_TRUE(IsBeatGridCompatible(Markers({{0.0, 0, 120.0, kQuarter, 0}, {4.0, 0, 120.0, kQuarter, 0}, last})));
  EXPECT_FALSE(IsBeatGridCompatible(Markers({{0.0, 0, 120.0, kQuarter, 0}, {1.5, 0, 120.0, kQuarter, 0}, last})));
  EXPECT_FALSE(IsBeatGridCompatible(Markers({{0.0, 0, 120.0, kQuarter, 0}, last}, TimeSignature(3, 4))));
  EXPECT_FALSE(IsBeatGridCompatible(Markers({{0.0, 0, 120.0, 0.125, 0}, last})));
}

TEST(TempoMapBeatGridTest, AGridBecomesTempoMarkersAtItsMarkersAndItsEnd) {
  metadata::BeatGrid grid;
  grid.markers = {{0.0f, 8}, {4.0f, 16}};
  grid.terminal_position = 10.0f;
  grid.bpm = 160.0f;
  const auto map = TempoMapFromBeatGrid(grid);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->TempoMarkers().size(), 3u);
  EXPECT_EQ(map->TempoMarkers()[0], (TempoMarker{0.0, 0, 120.0, kQuarter, 0}));
  EXPECT_EQ(map->TempoMarkers()[1], (TempoMarker{4.0, 7680, 160.0, kQuarter, 0}));
  EXPECT_EQ(map->TempoMarkers()[2], (TempoMarker{10.0, 7680 + 15360, 160.0, kQuarter, 0}));
  EXPECT_EQ(TempoMapFromBeatGrid(metadata::BeatGrid{}), nullptr);
}

TEST(TempoMapBeatGridTest, AnEditableMapIsTheMapThroughItsBeatGrid) {
  const TempoMap map = Markers({{0.5, 960, 120.0, kQuarter, 0}, {4.5, 8640, 90.0, kQuarter, 0}});
  const auto editable = analysis::MakeEditableTempoMap(map);
  ASSERT_NE(editable, nullptr);
  ASSERT_EQ(editable->TempoMarkers().size(), 2u);
  EXPECT_EQ(editable->TempoMarkers()[0].seconds, 0.5);
  EXPECT_EQ(editable->TempoMarkers()[0].tempo, 120.0);
  EXPECT_EQ(editable->TempoMarkers()[1].seconds, 4.5);
  EXPECT_EQ(editable->TempoMarkers()[1].tempo, 90.0);
  EXPECT_EQ(editable->TempoMarkers()[1].ticks, 8640);

  velmor::testing::LogCapture log;
  EXPECT_EQ(analysis::MakeEditableTempoMap(Markers({{0.0, 0, 120.0, kQuarter, 0}, {1.5, 2880, 120.0, kQuarter, 0}})),
            nullptr);
}

}  // namespace
}  // namespace velmor::musical_theory
