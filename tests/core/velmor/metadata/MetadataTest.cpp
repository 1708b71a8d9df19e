#include "velmor/metadata/Metadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/metadata/MetadataSerializer.h"
#include "velmor/metadata/TextAttributeFields.h"

namespace velmor::metadata {
namespace {

using logging::Severity;

const logging::LogChannel& kChannel = logging::channel::Metadata;

class CountingSerializer : public MetadataSerializer {
 public:
  explicit CountingSerializer(int& clones) : clones_(clones) {}
  bool Read(Metadata::Attributes&) override { return false; }
  bool Write(const Metadata::Attributes&) override { return false; }
  bool CanCreate() const override { return false; }
  bool Exists() const override { return false; }
  bool IsReadable() const override { return false; }
  bool IsWritable() const override { return false; }
  const std::string& GetPath() const override { return path_; }
  std::unique_ptr<MetadataSerializer> Clone() const override {
    ++clones_;
    return std::make_unique<CountingSerializer>(clones_);
  }

 private:
  int& clones_;
  std::string path_ = "/music/a.mp3";
};

metadata::Metadata MakeRecord(std::unique_ptr<MetadataSerializer> serializer = nullptr) {
  return metadata::Metadata(std::move(serializer), URI::FromFilePath("/music/a.mp3"), FileType::Mp3);
}

MarkerEntry Cue(std::int32_t start) {
  MarkerEntry entry;
  entry.marker.start = start;
  return entry;
}

TEST(MetadataBpmTest, SetBpmRoundsToTwoDecimalsAndRefusesOutOfRange) {
  struct Case {
    double given;
    bool stored;
    double expected;  // the stored value, or the rounded value named by the log line
    const char* message;
  };
  const std::vector<Case> cases{
      {128.004, true, 128.0, nullptr},
      {0.994, false, 0.99, "Invalid BPM value: 0.99"},
      {999.004, true, 999.0, nullptr},
      {999.006, false, 999.01, "Invalid BPM value: 999.01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto record = MakeRecord();
    testing::LogCapture capture;
    EXPECT_EQ(record.SetBpm(c.given), c.stored);
    EXPECT_EQ(record.pending.bpm.is_set, c.stored);
    if (c.stored) {
      EXPECT_DOUBLE_EQ(record.pending.bpm.value, c.expected);
      EXPECT_TRUE(capture.Messages(kChannel).empty());
    } else {
      EXPECT_EQ(capture.Messages(kChannel, Severity::Info), std::vector<std::string>{c.message});
    }
  }
}

TEST(MetadataBpmTest, RemovedTempoHidesTheFileValueWithoutLogging) {
  auto record = MakeRecord();
  record.from_file.bpm.Set(120.0);
  EXPECT_EQ(record.GetBpm(), 120.0);
  testing::LogCapture capture;
  EXPECT_TRUE(record.SetBpm(std::nullopt));
  EXPECT_TRUE(record.pending.bpm.is_set);
  EXPECT_EQ(record.pending.bpm.value, 0.0);
  EXPECT_EQ(record.GetBpm(), std::nullopt);
  EXPECT_TRUE(capture.Messages(kChannel).empty());
}

TEST(MetadataBpmTest, InvalidPendingTempoDoesNotFallBackAndLogsEachCall) {
  auto record = MakeRecord();
  record.from_file.bpm.Set(120.0);
  record.pending.bpm.Set(1000.0);
  testing::LogCapture capture;
  EXPECT_EQ(record.GetBpm(), std::nullopt);
  EXPECT_EQ(record.GetBpm(), std::nullopt);
  EXPECT_EQ(capture.Messages(kChannel, Severity::Info),
            (std::vector<std::string>{"Invalid BPM value: 1000", "Invalid BPM value: 1000"}));
}

TEST(MetadataBpmTest, NoTempoInEitherSetGivesNone) { EXPECT_EQ(MakeRecord().GetBpm(), std::nullopt); }

TEST(MetadataAttributesTest, OverlayCopiesOnlySetAttributes) {
  Metadata::Attributes destination;
  destination.album.Set("Old album");
  destination.artist.Set("Kept artist");
  Metadata::Attributes source;
  source.album.Set("");  // an empty value that is set still replaces
  source.bpm.Set(125.5);
  source.label_colour.Set(Colour::FromRgb(0x102030));

  destination.Overlay(source);

  EXPECT_TRUE(destination.album.is_set);
  EXPECT_EQ(destination.album.value, "");
  EXPECT_EQ(destination.artist.value, "Kept artist");
  EXPECT_EQ(destination.bpm.value, 125.5);
  EXPECT_EQ(destination.label_colour.value.ToRgb(), 0x102030u);
  EXPECT_FALSE(destination.genre.is_set);
}

TEST(MetadataAttributesTest, OverlayOrsAnalysisFlagsOnlyWhenBothAreSet) {
  Metadata::Attributes source;
  source.analysis_flags.Set(0x01);
  Metadata::Attributes flagged;
  flagged.analysis_flags.Set(0x20);
  flagged.Overlay(source);
  EXPECT_EQ(flagged.analysis_flags.value, 0x21u);

  Metadata::Attributes unflagged;
  unflagged.analysis_flags.value = 0x40;  // ignored while unset
  unflagged.Overlay(source);
  EXPECT_TRUE(unflagged.analysis_flags.is_set);
  EXPECT_EQ(unflagged.analysis_flags.value, 0x01u);
}

TEST(MetadataAttributesTest, SetAnalysisFlagAddsToSetFlagsAndReplacesUnsetOnes) {
  Metadata::Attributes attributes;
  attributes.analysis_flags.value = 0x40;
  attributes.SetAnalysisFlag(0x20);
  EXPECT_EQ(attributes.analysis_flags.value, 0x20u);
  attributes.SetAnalysisFlag(0x01);
  EXPECT_EQ(attributes.analysis_flags.value, 0x21u);
  EXPECT_TRUE(attributes.analysis_flags.is_set);
}

TEST(MetadataAttributesTest, OverlayReplacesMapEntriesIncludingDeletions) {
  Metadata::Attributes destination;
  destination.cues[1] = Cue(100);
  destination.cues[3] = Cue(300);
  destination.loops[2] = Marker{};
  Metadata::Attributes source;
  source.cues[3] = std::nullopt;
  source.cues[5] = MarkerEntry{Cue(500).marker, true};

  destination.Overlay(source);

  ASSERT_EQ(destination.cues.size(), 3u);
  EXPECT_EQ(destination.cues.at(1)->marker.start, 100);
  EXPECT_FALSE(destination.cues.at(3).has_value());
  EXPECT_TRUE(destination.cues.at(5)->type_two);
  EXPECT_EQ(destination.loops.size(), 1u);
}

TEST(MetadataAttributesTest, OverlaySharesOnlyFinalisedOverviews) {
  const std::vector<std::uint8_t> bytes(Overview::kDataSize, 7);
  Metadata::Attributes finalised;
  finalised.overview.Set(Overview(bytes.data(), bytes.size()));
  Metadata::Attributes destination;
  destination.Overlay(finalised);
  EXPECT_EQ(destination.overview.value.columns, finalised.overview.value.columns);
  EXPECT_EQ(destination.overview.value.last_column, 239);

  Metadata::Attributes unfinished;
  unfinished.overview.value.columns->assign(Overview::kDataSize, 1);
  unfinished.overview.value.last_column = 3;
  unfinished.overview.is_set = true;
  destination.Overlay(unfinished);
  EXPECT_NE(destination.overview.value.columns, unfinished.overview.value.columns);
  EXPECT_EQ(*destination.overview.value.columns, *unfinished.overview.value.columns);
  EXPECT_FALSE(destination.overview.value.finalised);
  EXPECT_EQ(destination.overview.value.last_column, 3);
}

TEST(MetadataTest, GetCuesLaysPendingEntriesOverTheFileOnes) {
  auto record = MakeRecord();
  record.from_file.cues[1] = Cue(100);
  record.from_file.cues[3] = Cue(300);
  record.from_file.cues[4] = std::nullopt;
  record.pending.cues[3] = std::nullopt;
  record.pending.cues[1] = Cue(150);
  record.pending.cues[7] = Cue(700);

  const auto cues = record.GetCues();

  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues.at(1).marker.start, 150);
  EXPECT_EQ(cues.at(7).marker.start, 700);
}

TEST(MetadataTest, CopyClonesTheSerializerAndKeepsUnfinishedOverviewsApart) {
  int clones = 0;
  auto record = MakeRecord(std::make_unique<CountingSerializer>(clones));
  record.loaded = true;
  record.pending.name.Set("Title");
  record.from_file.overview.value.columns->assign(Overview::kDataSize, 1);
  record.from_file.overview.is_set = true;

  const metadata::Metadata copy(record);
  (*copy.from_file.overview.value.columns)[0] = 9;

  EXPECT_EQ(clones, 1);
  ASSERT_NE(copy.serializer, nullptr);
  EXPECT_NE(copy.serializer.get(), record.serializer.get());
  EXPECT_TRUE(copy.loaded);
  EXPECT_EQ(copy.uri, record.uri);
  EXPECT_EQ(copy.file_type, FileType::Mp3);
  EXPECT_EQ(copy.pending.name.value, "Title");
  EXPECT_EQ((*record.from_file.overview.value.columns)[0], 1);

  const metadata::Metadata copyWithoutSerializer(MakeRecord());
  EXPECT_EQ(copyWithoutSerializer.serializer, nullptr);
}

TEST(MetadataTest, MoveLeavesTheSourceUnloadedWithoutSerializer) {
  int clones = 0;
  auto record = MakeRecord(std::make_unique<CountingSerializer>(clones));
  record.loaded = true;
  record.pending.key.Set("A minor");

  const metadata::Metadata moved(std::move(record));

  EXPECT_TRUE(moved.loaded);
  EXPECT_NE(moved.serializer, nullptr);
  EXPECT_EQ(moved.pending.key.value, "A minor");
  EXPECT_FALSE(record.loaded);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(record.serializer, nullptr);
  EXPECT_EQ(clones, 0);
}

TEST(TextAttributeFieldsTest, EachNameReachesTheAttributeOfThatName) {
  Metadata::Attributes attributes;
  for (const auto& [name, field] : kTextAttributeFields) (attributes.*field).Set(name);
  const std::vector<std::pair<std::string, const Attribute<std::string>*>> expected{
      {"album", &attributes.album},         {"artist", &attributes.artist},
      {"comments", &attributes.comments},   {"composer", &attributes.composer},
      {"genre", &attributes.genre},         {"grouping", &attributes.grouping},
      {"label", &attributes.label},         {"name", &attributes.name},
      {"part_of_set", &attributes.part_of_set}, {"remixer", &attributes.remixer},
      {"track_number", &attributes.track_number}, {"year", &attributes.year},
  };
  EXPECT_EQ(kTextAttributeFields.size(), expected.size());
  for (const auto& [name, attribute] : expected) EXPECT_EQ(attribute->value, name);
  EXPECT_FALSE(attributes.key.is_set);
  EXPECT_FALSE(attributes.album_art_file.is_set);
}

}  // namespace
}  // namespace velmor::metadata
