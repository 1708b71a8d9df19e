#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "velmor/audio/TempoMap.h"

namespace velmor::musical_theory {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::LogCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr double kQuarter = 0.25;

// 120 beats per minute from second 0, then 60 from second 2 (tick 3840).
TempoMap TwoTempos() {
  return TempoMap({{0.0, 0, 120.0, kQuarter, 0}, {2.0, 3840, 60.0, kQuarter, 0}}, {{0.0, 0, TimeSignature(3, 4)}});
}

TEST(TempoMapTest, ConstantTempoConversionsRoundDownButSnapJustBelowAWholeTick) {
  const double tick = TickLengthInSeconds(120.0, kQuarter);
  EXPECT_DOUBLE_EQ(tick, 60.0 / 120.0 / 960.0);
  EXPECT_EQ(SecondsToTicks(959.9999995 * tick, 120.0, kQuarter), 960);
  EXPECT_EQ(SecondsToTicks(959.99 * tick, 120.0, kQuarter), 959);
  EXPECT_EQ(SecondsToTicks(-0.4 * tick, 120.0, kQuarter), -1);
  EXPECT_DOUBLE_EQ(TicksToSeconds(1920, 120.0, kQuarter), 1.0);

  LogCapture log;
  EXPECT_EQ(SecondsToTicks(1.0, 0.0, kQuarter), 0);
  EXPECT_EQ(TicksToSeconds(10, 120.0, -1.0), 0.0);
  EXPECT_EQ(TickLengthInSeconds(120.0, 0.0), 0.0);
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Error),
            (std::vector<std::string>{"SecondsToTicks: Tempo must be positive.",
                                      "TicksToSeconds: Beat note value will be positive.",
                                      "TickLengthInSeconds: Beat note value must be positive."}));
  log.Clear();
  // A beat that is no whole number of ticks still converts, after a line saying so.
  EXPECT_GT(TickLengthInSeconds(120.0, 1.0 / 3000.0), 0.0);
  EXPECT_TRUE(log.Contains(channel::MusicalTheory, Severity::Error,
                           "TickLengthInSeconds: Tick rate cannot represent beat value of 0.000333 note."));
}

TEST(TempoMapTest, MapConvertsAcrossTempoChanges) {
  const TempoMap constant(120.0, kQuarter, TimeSignature());
  EXPECT_EQ(constant.SecondsToTicks(0.5), 960);
  EXPECT_EQ(constant.SecondsToTicks(2.0), 3840);
  EXPECT_DOUBLE_EQ(constant.TicksToSeconds(3840), 2.0);

  const TempoMap map = TwoTempos();
  EXPECT_EQ(map.SecondsToTicks(1.0), 1920);
  EXPECT_EQ(map.SecondsToTicks(4.0), 5760);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(5760), 4.0);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(3840), 2.0);
  EXPECT_EQ(map.TicksBetween(1.0, 4.0), 3840);
  EXPECT_EQ(map.TicksBetween(4.0, 1.0), 3840);
  // Fractions of a tick do not count.
  EXPECT_EQ(map.TicksBetween(0.0, 1.9 / 1920.0), 1);

  // A map whose only marker lies after second 0 still puts tick 0 at second 0.
  const TempoMap late({{2.0, 3840, 120.0, kQuarter, 0}}, {{2.0, 3840, TimeSignature()}});
  EXPECT_EQ(late.SecondsToTicks(1.0), 1920);
  EXPECT_EQ(late.SecondsToTicks(0.0), 0);
  EXPECT_DOUBLE_EQ(late.TicksToSeconds(960), 0.5);

  // Markers of another kind answer 0.
  const TempoMap otherKind({{0.0, 0, 120.0, kQuarter, 1}}, {{0.0, 0, TimeSignature()}});
  EXPECT_EQ(otherKind.SecondsToTicks(1.0), 0);
  EXPECT_EQ(otherKind.TicksBetween(0.0, 1.0), 0);
}

TEST(TempoMapTest, MapsWithoutMarkersAreLoggedAndConvertToZero) {
  LogCapture log;
  const TempoMap empty({}, {});
  EXPECT_EQ(empty.SecondsToTicks(1.0), 0);
  EXPECT_EQ(empty.TicksToSeconds(960), 0.0);
  EXPECT_EQ(empty.TicksBetween(0.0, 1.0), 0);
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Error),
            (std::vector<std::string>{
                "Must have at least one tempo marker.", "Must have at least one time signature marker.",
                "Ticks cannot be defined without any tempo data.", "Ticks cannot be defined without any tempo data.",
                "Ticks cannot be defined without any tempo data."}));
  log.Clear();
  const TempoMap invalid(0.0, kQuarter, TimeSignature(4, 3));
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Error),
            (std::vector<std::string>{"Invalid time signature was created: 4 3", "Tempo must be greater than 0.0.",
                                      "Time signature must be valid."}));
  EXPECT_TRUE(TimeSignature(7, 8).IsValid());
  EXPECT_FALSE(TimeSignature(0, 4).IsValid());
  EXPECT_FALSE(TimeSignature(4, 0).IsValid());
  EXPECT_FALSE(TimeSignature(4, 6).IsValid());
}

TEST(TempoMapTest, StoredFormIsBigEndianAndReadsBack) {
  const TempoMap map(120.0, kQuarter, TimeSignature());
  const Bytes expected = {0x01, 0,    0, 0, 1,                                         // version, one tempo marker
                          0,    0,    0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0,  // seconds, ticks
                          0x40, 0x5E, 0, 0, 0, 0, 0, 0, 0x3F, 0xD0, 0, 0, 0, 0, 0, 0,  // 120, 0.25
                          0x01,                                                        // kind 0
                          0,    0,    0, 1,                                            // one meter
                          0,    0,    0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 4, 4};
  EXPECT_EQ(TempoMap::ToBytes(map), expected);
  const auto read = TempoMap::FromBytes(expected);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, map);

  const TempoMap two = TwoTempos();
  const auto readTwo = TempoMap::FromBytes(TempoMap::ToBytes(two));
  ASSERT_NE(readTwo, nullptr);
  EXPECT_EQ(*readTwo, two);
}

TEST(TempoMapTest, ReaderToleratesTruncationButRefusesVersionsAndImpossibleCounts) {
  LogCapture log;
  EXPECT_EQ(TempoMap::FromBytes(Bytes{}), nullptr);
  EXPECT_EQ(TempoMap::FromBytes(Bytes{0x02, 0, 0, 0, 0}), nullptr);
  EXPECT_EQ(log.Messages(channel::Metadata, Severity::Error),
            (std::vector<std::string>{"Unknown tempo map version.", "Unknown tempo map version."}));

  log.Clear();
  const auto bare = TempoMap::FromBytes(Bytes{0x01});
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->TempoMarkers().empty());
  EXPECT_TRUE(bare->TimeSignatureMarkers().empty());
  EXPECT_EQ(log.Messages(channel::MusicalTheory, Severity::Error).size(), 2u);

  // A meter cut off before its two bytes reads as 4/4.
  Bytes bytes = TempoMap::ToBytes(TwoTempos());
  bytes.resize(bytes.size() - 2);
  const auto cut = TempoMap::FromBytes(bytes);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->TimeSignatureMarkers().size(), 1u);
  EXPECT_EQ(cut->TimeSignatureMarkers()[0].timeSignature, TimeSignature());
  EXPECT_EQ(cut->TempoMarkers(), TwoTempos().TempoMarkers());

  // A tempo marker cut within its fields reads the rest as 0.
  bytes = TempoMap::ToBytes(TwoTempos());
  bytes.resize(5 + 33 + 20);
  const auto partial = TempoMap::FromBytes(bytes);
  ASSERT_NE(partial, nullptr);
  ASSERT_EQ(partial->TempoMarkers().size(), 2u);
  EXPECT_EQ(partial->TempoMarkers()[1], (TempoMarker{2.0, 3840, 0.0, 0.0, 0}));

  // Counts that the rest of the data cannot hold are refused rather than read as zeros.
  log.Clear();
  EXPECT_EQ(TempoMap::FromBytes(Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), nullptr);
  bytes = TempoMap::ToBytes(TempoMap(120.0, kQuarter, TimeSignature()));
  bytes[41] = 0x10;  // the meter count's low byte: 16 meters in 18 bytes
  EXPECT_EQ(TempoMap::FromBytes(bytes), nullptr);
  EXPECT_EQ(log.Messages(channel::Metadata, Severity::Error),
            (std::vector<std::string>{"Tempo map data is shorter than its marker count 4294967295.",
                                      "Tempo map data is shorter than its marker count 16."}));
}

TEST(TempoMapTest, SnapTicksToGridRoundsToTheLinesOfTheNearestMarker) {
  // Grid lines of 960 ticks through the marker at tick 100: 100, 1060, 2020, ...
  const TempoMap shifted({{0.05, 100, 120.0, kQuarter, 0}}, {{0.0, 0, TimeSignature()}});
  struct Case {
    std::int64_t ticks;
    std::int64_t step;
    std::int64_t maxTicks;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {1000, 960, 100000, 1060}, {1100, 960, 100000, 1060}, {579, 960, 100000, 100}, {580, 960, 100000, 1060},
      {-500, 960, 100000, 100},  // clamped to 0 first
      {5000, 960, 2500, 2020},   // beyond the end: the last line inside it
      {1000, 0, 100000, std::nullopt},
      {10, 960, 50, std::nullopt},  // no line between 0 and the end
  };
  for (const Case& test : cases) {
    EXPECT_EQ(SnapTicksToGrid(test.ticks, test.step, shifted, test.maxTicks), test.expected)
        << test.ticks << " on " << test.step << " up to " << test.maxTicks;
  }
  // The later marker is the nearer one here: its lines run through 3840 + 240k.
  EXPECT_EQ(SnapTicksToGrid(3700, 1000, TwoTempos(), 100000), 3840);
}

}  // namespace
}  // namespace velmor::musical_theory
