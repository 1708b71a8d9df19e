#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "FakeMigrator.h"
#include "model/AssetAttribute.h"
#include "model/AutoSetMode.h"
#include "model/BeatFraction.h"
#include "model/CurveSequence.h"
#include "model/KeyFrame.h"
#include "model/KeyNotation.h"
#include "model/Mixer.h"
#include "model/OnboardingSequenceState.h"
#include "model/ProjectEnums.h"
#include "model/TrackType.h"
#include "support/LogCapture.h"
#include "velmor/audio/Chord.h"
#include "velmor/audio/Key.h"
#include "velmor/audio/Note.h"
#include "velmor/audio/PitchShiftingMethod.h"
#include "velmor/audio/Scale.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/EnumFormat.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using logging::Severity;
using logging::channel::Format;
using Table = std::vector<std::pair<int, std::string>>;

class EnumFormatsTest : public ::testing::Test {
 protected:
  template <typename E>
  static data::DataValue<E> MakeValue(int value = 0) {
    return data::DataValue<E>("Value", static_cast<E>(value), "", false, true);
  }

  // Every entry writes as its name and reads back as its value.
  template <typename E>
  void ExpectTable(const std::string& type, const Table& table) {
    for (const auto& [number, name] : table) {
      data::DataValue<E> value = MakeValue<E>(number);
      const rapidjson::Value written = formats().ToJson(type, value, document_.GetAllocator());
      ASSERT_TRUE(written.IsString()) << type << " " << number;
      EXPECT_EQ(std::string(written.GetString()), name) << type << " " << number;
      data::DataValue<E> read = MakeValue<E>(number == 0 ? 1 : 0);
      formats().FromJson(type, read, rapidjson::Value(rapidjson::StringRef(name.c_str())));
      EXPECT_EQ(static_cast<int>(read.Get()), number) << type << " " << name;
    }
  }

  // The conversion fails with the code after the ERROR line on Format.
  template <typename Convert>
  void ExpectFailure(Convert convert, int code, const std::string& line) {
    velmor::testing::LogCapture log;
    try {
      convert();
      ADD_FAILURE() << line;
    } catch (const UserFileException& error) {
      EXPECT_EQ(error.GetCode(), code) << line;
    }
    EXPECT_TRUE(log.Contains(Format, Severity::Error, line)) << line;
  }

  template <typename E>
  void ExpectReadFailure(const std::string& type, const rapidjson::Value& json, const std::string& line) {
    data::DataValue<E> value = MakeValue<E>(2);
    ExpectFailure([&] { formats().FromJson(type, value, json); }, 0, line);
    EXPECT_EQ(static_cast<int>(value.Get()), 2) << type;
  }

  template <typename E>
  void ExpectWriteFailure(const std::string& type, int number, const std::string& line) {
    data::DataValue<E> value = MakeValue<E>(number);
    ExpectFailure([&] { formats().ToJson(type, value, document_.GetAllocator()); }, 1, line);
  }

  const data::DataTypeRegistry& formats() const { return schema_.GetValueFormats(); }

  testing::FakeMigrator migrator_;
  UserFileSchema schema_{migrator_};
  rapidjson::Document document_;
};

TEST_F(EnumFormatsTest, EveryTableConvertsBothWaysWithItsGaps) {
  ExpectTable<int>("glide_mode", {{0, "trigger"}, {1, "sustain"}});
  ExpectTable<musical_theory::Note>("note_name", {{0, "C"},
                                                  {1, "C#"},
                                                  {2, "D"},
                                                  {3, "D#"},
                                                  {4, "E"},
                                                  {5, "F"},
                                                  {6, "F#"},
                                                  {7, "G"},
                                                  {8, "G#"},
                                                  {9, "A"},
                                                  {10, "A#"},
                                                  {11, "B"}});
  ExpectTable<musical_theory::Scale::Type>("scale_type", {{0, "major"}, {1, "minor"}, {2, "chromatic"}});
  ExpectTable<musical_theory::Key>(
      "key", {{0, "Abm"}, {1, "Ebm"}, {2, "Bbm"}, {3, "Fm"}, {4, "Cm"}, {5, "Gm"},   {6, "Dm"},   {7, "Am"}, {8, "Em"},
              {9, "Bm"},  {10, "F#m"}, {11, "C#m"}, {12, "B"}, {13, "F#"}, {14, "C#"}, {15, "Ab"}, {16, "Eb"},
              {17, "Bb"}, {18, "F"},  {19, "C"},   {20, "G"},   {21, "D"},  {22, "A"},  {23, "E"},   {-1, "-"}});
  ExpectTable<musical_theory::KeyNotation>("key_notation", {{1, "open"}, {2, "camelot"}, {4, "classical"}});
  ExpectTable<model::AutoSetMode>(
      "auto_set_mode", {{0, "samples"}, {1, "random"}, {2, "velmor_dj"}, {3, "slicer"}, {4, "endless_slicer"}});
  ExpectTable<musical_theory::Chord::Type>(
      "chord_type",
      {{0, "fifth"}, {1, "triad"}, {2, "seventh"}, {3, "ninth"}, {4, "eleventh"}, {5, "thirteenth"}, {6, "sixth"}});
  ExpectTable<model::BeatFraction>("beat_fraction", {{0, "1/16"},
                                                     {1, "1/8"},
                                                     {2, "1/4"},
                                                     {3, "1/2"},
                                                     {4, "1"},
                                                     {5, "2"},
                                                     {6, "4"},
                                                     {7, "8"},
                                                     {8, "16"},
                                                     {9, "32"},
                                                     {10, "64"}});
  ExpectTable<model::KeyFrame::InterpolationMethod>("interpolation_method",
                                                    {{0, "stepped"}, {1, "linear"}, {2, "exponential"}});
  ExpectTable<model::CurveSequence::CurveType>("curve_type",
                                               {{0, "parameter"}, {1, "pitch_bend"}, {2, "control_change"}});
  ExpectTable<model::TrackType>("track_type", {{0, "scene"}, {1, "audio"}, {2, "master"}});
  ExpectTable<model::PlayControlArea>("active_play_control_area", {{0, "scene_player"}, {1, "arrangement"}});
  ExpectTable<model::Mixer::FocusArea>("active_mixer_focus_area",
                                       {{0, "scene_decks"}, {1, "deck_pads"}, {2, "tracks"}});
  ExpectTable<model::VerticalCollapsedState>("vertical_collapsed_state", {{0, "none"}, {1, "bottom"}, {2, "top"}});
  ExpectTable<model::HorizontalCollapsedState>("horizontal_collapsed_state", {{0, "none"}, {3, "left"}, {4, "right"}});
  ExpectTable<library::AssetAttribute>(
      "asset_attribute",
      {{29, "is_missing"}, {5, "type"},         {8, "color"},         {39, "list_order"},     {12, "name"},
       {7, "artist"},      {19, "bpm"},         {17, "key"},          {13, "album"},          {9, "comments"},
       {18, "label"},      {16, "genre"},       {14, "composer"},     {22, "time_added"},     {3, "file_bit_rate"},
       {1, "file_name"},   {10, "grouping"},    {21, "length_milli"}, {38, "file_directory"}, {11, "remixer"},
       {4, "file_sample_rate"}, {2, "file_size"}, {25, "track_number"}, {15, "year"}, {40, "video_file_name"}});
  ExpectTable<model::OnboardingSequenceState>("onboarding_sequence_state",
                                              {{0, "standby"}, {1, "activated"}, {2, "completed"}});
  ExpectTable<audio::PitchShiftingMethod>(
      "pitch_shifting_method",
      {{0, "sis"}, {1, "resampler"}, {2, "resampler_with_key_precedence"}, {3, "keylock"}});
  ExpectTable<model::SceneTrackSelectionChannel>("scene_track_selection_channel",
                                                 {{0, "deck_channel"}, {1, "track_channel"}});
}

TEST_F(EnumFormatsTest, ReadingANameOutsideTheTableFailsWithCodeZeroAndLeavesTheValue) {
  ExpectReadFailure<musical_theory::Key>("key", rapidjson::Value("f#m"), "Bad value");
  ExpectReadFailure<musical_theory::Key>("key", rapidjson::Value("F# m"), "Bad value");
  ExpectReadFailure<musical_theory::KeyNotation>("key_notation", rapidjson::Value("Open"), "Bad value");
  ExpectReadFailure<model::BeatFraction>("beat_fraction", rapidjson::Value("128"), "Bad value");
  ExpectReadFailure<model::HorizontalCollapsedState>("horizontal_collapsed_state", rapidjson::Value("bottom"),
                                                     "Bad value");
  ExpectReadFailure<library::AssetAttribute>("asset_attribute", rapidjson::Value("Color"), "Bad value");
  ExpectReadFailure<int>("glide_mode", rapidjson::Value(1), "Bad JSON value type");
}

TEST_F(EnumFormatsTest, WritingAValueOutsideTheTableFailsWithCodeOne) {
  ExpectWriteFailure<musical_theory::Note>("note_name", musical_theory::INVALID_NOTE, "Bad value");
  ExpectWriteFailure<musical_theory::KeyNotation>("key_notation", 0, "Bad value");
  ExpectWriteFailure<musical_theory::KeyNotation>("key_notation", 3, "Bad value");
  ExpectWriteFailure<model::HorizontalCollapsedState>("horizontal_collapsed_state", 1, "Bad value");
  ExpectWriteFailure<library::AssetAttribute>("asset_attribute", 6, "Bad value");
}

TEST_F(EnumFormatsTest, ADataValueOfAnotherTypeFailsWithCodeOneBothWays) {
  data::DataValue<int> plain = MakeValue<int>(1);
  ExpectFailure([&] { formats().ToJson("track_type", plain, document_.GetAllocator()); }, 1, "Bad data value type");
  ExpectFailure([&] { formats().FromJson("track_type", plain, rapidjson::Value("audio")); }, 1,
                "Bad data value type");
  EXPECT_EQ(plain.Get(), 1);
  ExpectFailure([&] { formats().ToJson("no_such_format", plain, document_.GetAllocator()); }, 2,
                R"(No type registered for data type specifier "no_such_format")");
}

TEST_F(EnumFormatsTest, ASecondRegistrationKeepsTheFirst) {
  data::DataTypeRegistry registry;
  RegisterEnumFormat<int>(registry, "mode", {{0, "first"}});
  RegisterEnumFormat<int>(registry, "mode", {{0, "second"}});
  data::DataValue<int> value = MakeValue<int>(0);
  EXPECT_STREQ(registry.ToJson("mode", value, document_.GetAllocator()).GetString(), "first");
}

}  // namespace
}  // namespace velmor::format
