#include "engine/EngineConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor::tidewheel::engine {
namespace {

TEST(EngineConstantsTest, BlocksMidiDevicesByIdentifiersElseByExactName) {
  EXPECT_EQ(BLOCKED_MIDI_DEVICE_IDS.size(), 125u);
  EXPECT_EQ(BLOCKED_MIDI_DEVICE_NAMES.size(), 4u);
  struct Case {
    std::int32_t vendor;
    std::int32_t product;
    std::string name;
    bool blocked;
  };
  const Case cases[] = {
      {0x15E4, 0x8008, "Anything", true},
      {0x0582, 0x017C, "", true},
      {0x2B73, 0x0045, "", true},
      {0x0944, 0x0301, "", true},
      {0x15E4, 0x8009, "Rane Sixty-Two", false},  // identifiers given: the name does not count
      {-1, -1, "Rane SIXTY-EIGHT", true},
      {0, 0, "Rane Sixty-One", true},
      {0x15E4, 0, "Rane Sixty-Four", true},
      {-1, -1, "Rane Sixty-Eight", false},
      {-1, -1, "rane sixty-two", false},
      {0x15E4 + 0x10000, 0x8008, "", false},  // out of range never matches another key
  };
  for (const Case& test : cases) {
    EXPECT_EQ(IsBlockedMidiDevice(test.vendor, test.product, test.name), test.blocked)
        << std::hex << test.vendor << " " << test.product << " " << test.name;
  }
}

TEST(EngineConstantsTest, TextsAndTablesHoldTheirExactValues) {
  EXPECT_EQ(MASTER_EXPORT_TYPE, "master");
  EXPECT_EQ(STEMS_EXPORT_TYPE, "stems");
  EXPECT_EQ(DRUM_PAD_STEMS_EXPORT_TYPE, "drums pad stems");
  EXPECT_EQ(SCENE_TRACK_STEM_NAME, "Scene Track");
  EXPECT_EQ(DRUM_PATTERN_GENRES.size(), 11u);
  EXPECT_EQ(DRUM_PATTERN_GENRES.at("drum_and_bass"), "Drum & Bass");
  EXPECT_EQ(DRUM_PATTERN_GENRES.at("r_and_b"), "R&B");
  EXPECT_EQ(DRUM_PATTERN_GENRES.count("random_beat"), 0u);
  EXPECT_EQ(&GROOVE_TEMPLATES, &model::GROOVE_TEMPLATES);
  EXPECT_EQ(GROOVE_TEMPLATES.count("1/16"), 0u);
  for (const std::string_view name : DJ_PROGRAM_MUTEX_NAMES) {
    EXPECT_EQ(name.size(), 38u);
    EXPECT_TRUE(name.starts_with("{") && name.ends_with("}")) << name;
  }
  EXPECT_NE(DJ_PROGRAM_MUTEX_NAMES[0], DJ_PROGRAM_MUTEX_NAMES[1]);
  EXPECT_DOUBLE_EQ(PI, 3.14159265358979323846);
  EXPECT_EQ(SCRUBBING_NODE_CONFIGURATION, (std::array<std::int32_t, 4>{0, 2, 0, 0}));
  EXPECT_EQ(SETTINGS_FILE_NAME, "settings.json");
}

// The note a sample loader derives from a file name, or -1 where the pattern finds none.
int NoteOf(const std::string& fileName) {
  std::smatch match;
  if (!std::regex_search(fileName, match, SAMPLE_NAME_PATTERN)) return -1;
  return NOTE_NAME_SEMITONES.at(match[1]) + NOTE_NAME_SEMITONES.at(match[2]) + 12 * std::stoi(match[3]) + 24;
}

TEST(EngineConstantsTest, SampleNamesGiveNoteArticulationVelocityAndTake) {
  EXPECT_EQ(NoteOf("Piano C3.wav"), 60);
  EXPECT_EQ(NoteOf("Piano C#3.wav"), 61);
  EXPECT_EQ(NoteOf("Piano B#3.wav"), 72);
  EXPECT_EQ(NoteOf("Piano Cb3.wav"), 59);
  EXPECT_EQ(NoteOf("Kick 01.wav"), -1);

  std::smatch match;
  const std::string name = "Keys F# 2 PD v3 r12.wav";
  ASSERT_TRUE(std::regex_search(name, match, SAMPLE_NAME_PATTERN));
  EXPECT_EQ(match[1], "F");
  EXPECT_EQ(match[2], "#");
  EXPECT_EQ(match[3], "2");
  EXPECT_EQ(match[5], "PD");
  EXPECT_EQ(match[7], "3");
  EXPECT_EQ(match[10], "12");
}

TEST(EngineConstantsTest, PatternFilesEndInVelmorThenMidExactly) {
  const std::pair<const char*, bool> cases[] = {
      {"beat.velmor.mid", true}, {"a.b.velmor.mid", true}, {"beat.mid", false},
      {"beat.velmor.MID", false}, {"beat.VELMOR.mid", false}, {".velmor.mid", true}, {"velmor.mid", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsPatternFileName(name), expected) << name;
}

}  // namespace
}  // namespace velmor::tidewheel::engine
