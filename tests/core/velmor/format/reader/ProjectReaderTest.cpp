#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "model/Decks.h"
#include "model/Metadata.h"
#include "model/ProjectEnums.h"
#include "model/Scene.h"
#include "support/LogCapture.h"

namespace velmor::format::testing {
namespace {

using logging::Severity;
using logging::channel::Engine;
using Code = ProjectReadResult::Code;
using Texts = std::vector<std::string>;

bool Same(const Color& a, const Color& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

rapidjson::Document Json(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  return document;
}

class ProjectReaderTest : public ReaderFixture {
 protected:
  // Calls the project table's value callback as the table would.
  void ReadValue(const std::string& key, const std::string& json, const ProjectReader::Variables& variables = {}) {
    reader_.ReadProjectValue(*project_, *audioGraph_, *arrangement_, key, Json(json), variables);
  }
  data::Id Selected(const char* name) const { return ValueOf<data::Id>(*project_, name); }
  data::Id IdOf(const data::DataGroup* group) const { return data::Id(group->GetId()); }
  std::vector<Color> Colors() const { return ValueOf<std::vector<Color>>(*colors_, "Colors"); }

  ::velmor::testing::LogCapture log_;
};

TEST_F(ProjectReaderTest, ReadsTheTopLevelViewMixerColoursMetadataAndScenes) {
  const std::string text = R"({"version": 73, "metadata": {"artist": "Ada", "year": 1843}, "bpm": 93.5,
    "key_root_note": "D", "key_type": "major", "transpose": -2, "play_focus_area": "arrangement",
    "next_recording_number": 4, "scene_tab_colors": ["#ff102030"],
    "audio_deck_color_collection": ["ff102030", "102030", "abc"], "audio_deck_current_color_index": 2,
    "audio_track_default_num_effect_slots": [1, 2],
    "scenes": [null, {"name": "Verse", "length": 7680.0, "deck_sequences": []}],
    "arrangement": {"zoom_level": 8.0, "loop_active": true},
    "mixer": {"show_mixer_view": true, "active_focus_area": "scene_decks"},
    "scene_player": {"sequencer_scroll_position": 0.5},
    "view": {"show_effects": true, "selected_deck_expanded": false, "selected_scene_index": 0}})";
  ASSERT_EQ(Read(text), Code::Success);

  EXPECT_EQ(ValueOf<double>(*project_, "BPM"), 93.5);
  EXPECT_EQ(ValueOf<std::int32_t>(*project_, "Transpose"), -2);
  EXPECT_EQ(ValueOf<std::int32_t>(*project_, "NextRecordingNumber"), 4);
  EXPECT_EQ(ValueOf<model::PlayControlArea>(*project_, "ActivePlayControlArea"), model::PlayControlArea::ARRANGEMENT);
  EXPECT_EQ(ValueOf<std::vector<std::int32_t>>(*project_, "AudioTrackDefaultNumEffectSlots"),
            (std::vector<std::int32_t>{1, 2}));
  const std::vector<Color> tabs = ValueOf<std::vector<Color>>(*project_, "SceneTabColors");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_TRUE(Same(tabs[0], Color{16 / 255.0, 32 / 255.0, 48 / 255.0, 1.0}));

  const std::vector<Color> palette = Colors();
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_TRUE(Same(palette[0], Color{1.0, 16 / 255.0, 32 / 255.0, 48 / 255.0}));
  EXPECT_TRUE(Same(palette[1], Color{16 / 255.0, 32 / 255.0, 48 / 255.0, 1.0}));
  EXPECT_TRUE(Same(palette[2], Color{1.0, 0.0, 1.0, 0.8}));
  EXPECT_EQ(ValueOf<std::int32_t>(*colors_, "CurrentColorIndex"), 2);

  const auto* metadata = project_->GetTypedChild<model::Metadata>("metadata", 0);
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(ValueOf<std::string>(*metadata, "artist"), "Ada");
  EXPECT_EQ(metadata->GetValues().size(), 1u);

  EXPECT_EQ(ValueOf<double>(*arrangement_, "ZoomLevel"), 8.0);
  EXPECT_TRUE(ValueOf<bool>(*arrangement_, "LoopActive"));
  EXPECT_EQ(ValueOf<double>(*arrangement_, "LoopEnd"), 3840.0);
  EXPECT_TRUE(mixer_->ShowMixerView().Get());
  EXPECT_EQ(mixer_->ActiveFocusArea().Get(), model::Mixer::FocusArea::SCENE_DECKS);
  EXPECT_EQ(ValueOf<double>(*project_->GetChild("scenePlayer", 0), "ScrollPosition"), 0.5);
  EXPECT_TRUE(ValueOf<bool>(*project_, "ShowEffectsView"));
  EXPECT_FALSE(ValueOf<bool>(*project_, "SelectedDeckChannelExpanded"));

  const std::vector<model::Scene*> scenes = project_->GetScenes();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]->SlotNumber().Get(), 1);
  EXPECT_EQ(scenes[0]->Name().Get(), "Verse");
  EXPECT_EQ(scenes[0]->Length().Get(), 7680.0);
  EXPECT_EQ(Selected("SelectedSceneId"), IdOf(scenes[0]));
}

TEST_F(ProjectReaderTest, AFileWithOnlyItsVersionTakesEveryDefault) {
  data::GetTypedValue<double>(*project_, "BPM")->Set(140.0, nullptr);
  data::GetTypedValue<std::vector<Color>>(*project_, "SceneTabColors")->Set({}, nullptr);
  data::GetTypedValue<std::int32_t>(*colors_, "CurrentColorIndex")->Set(2, nullptr);
  const std::vector<Color> before = Colors();

  ASSERT_EQ(Read(R"({"version": 73})"), Code::Success);

  EXPECT_EQ(ValueOf<double>(*project_, "BPM"), 120.0);
  const std::vector<Color> tabs = ValueOf<std::vector<Color>>(*project_, "SceneTabColors");
  ASSERT_EQ(tabs.size(), 32u);
  EXPECT_TRUE(Same(tabs[0], Color::FromRgbBytes(0xf8, 0x82, 0x1a)));
  EXPECT_TRUE(Same(tabs[15], Color::FromRgbBytes(0x47, 0x4b, 0xa0)));
  EXPECT_TRUE(Same(tabs[16], tabs[0]));
  // The empty palette shuffles the colours the project has.
  std::vector<Color> after = Colors();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin(), Same));
  EXPECT_EQ(ValueOf<std::int32_t>(*colors_, "CurrentColorIndex"), 0);
  const auto* metadata = project_->GetTypedChild<model::Metadata>("metadata", 0);
  ASSERT_NE(metadata, nullptr);
  EXPECT_TRUE(metadata->GetValues().empty());
  EXPECT_EQ(ValueOf<std::vector<data::Id>>(*arrangement_, "TrackViewOrder"), std::vector<data::Id>{});
  // Nothing to select: no track, scene or deck channel.
  EXPECT_EQ(Selected("SelectedTrackId"), data::Id());
  EXPECT_EQ(Selected("SelectedSceneId"), data::Id());
  EXPECT_EQ(Selected("SelectedDeckChannelId"), data::Id());
  EXPECT_EQ(log_.Messages(Engine, Severity::Error),
            (Texts{"selected_track_index out of range", "The master track does not exist and cannot be selected."}));
}

TEST_F(ProjectReaderTest, EachFailingOutcomeComesBackWithItsLogLines) {
  struct Case {
    const char* text;
    Code code;
    Texts engineLines;
  };
  const Texts warning{"Failed to read project file"};
  const Case cases[] = {
      {R"({"version": 74})", Code::DowngradeUnsupported, {}},
      {R"({"version": 72})", Code::MigrationError, {}},
      {R"({"version": "73"})", Code::InvalidContents, {}},
      {R"({"version": 73, "audio_deck_color_collection": [7]})",
       Code::InvalidContents,
       {"Color defined in project is not a string", warning[0]}},
      {R"({"version": 73, "audio_deck_color_collection": ["zz102030"]})",
       Code::InvalidContents,
       {"Color defined in project is not hexadecimal: \"zz102030\"", warning[0]}},
      {R"({"version": 73, "view": {"selected_scene_index": 1}})",
       Code::InvalidContents,
       {"Group index not valid: 1", warning[0]}},
      {R"({"version": 73, "scenes": [{"name": "A", "deck_sequences": [], "length": 1.0}, null, {"deck_sequences": []}]})",
       Code::InvalidContents,
       {warning}},
      {R"({"version": 73, "scene_decks": [{"type": "drums"}]})",
       Code::FormatError,
       {"Unrecognized argument \"scene_deck\"", warning[0]}},
      {R"({"version": 73, "scenes": [{"name": "A", "deck_sequences": [{}]}]})",
       Code::FormatError,
       {"Unrecognized argument \"pattern\"", warning[0]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    project_ = std::make_unique<model::Project>();
    project_->SetFactory(&factory_);
    audioGraph_ = static_cast<model::AudioGraph*>(project_->AddChild(std::make_unique<model::AudioGraph>()));
    arrangement_ = static_cast<model::Arrangement*>(project_->AddChild(std::make_unique<model::Arrangement>()));
    colors_ = static_cast<model::AudioDeckColorCollection*>(
        project_->AddChild(std::make_unique<model::AudioDeckColorCollection>()));
    EnsureValue(*colors_, "Colors", std::vector<Color>{});
    EnsureValue<std::int32_t>(*colors_, "CurrentColorIndex", 0);
    project_->AddChild(std::make_unique<model::Mixer>());
    project_->AddChild(std::make_unique<model::ScenePlayer>());
    log_.Clear();
    EXPECT_EQ(Read(c.text), c.code);
    EXPECT_EQ(log_.Messages(Engine), c.engineLines);
    EXPECT_EQ(audioGraph_->LoadComponentCallbacks.Size(), 0u);
  }
}

TEST_F(ProjectReaderTest, AProjectThatDoesNotFitTheModelIsADataModelError) {
  project_->RemoveChild(mixer_, nullptr);
  EXPECT_EQ(Read(R"({"version": 73, "mixer": {"show_mixer_view": true}})"), Code::DataModelError);
  EXPECT_EQ(log_.Messages(Engine), Texts{"Failed to read project file"});
  EXPECT_EQ(Read(R"({"version": 73, "mixer": {"expanded_decks": [0]}})"), Code::DataModelError);

  log_.Clear();
  project_->RemoveChild(arrangement_, nullptr);
  EXPECT_EQ(Read(R"({"version": 73})"), Code::DataModelError);
  EXPECT_EQ(log_.Messages(Engine), Texts{});
}

TEST_F(ProjectReaderTest, TrackCountAloneCreatesTracksAndTheViewOrderLeavesOutTheMaster) {
  for (const char* key : {"deck_count", "audio_deck_count", "scene_slot_count"}) {
    reader_.ReadProjectArrayLength(*arrangement_, key, 2, {});
  }
  EXPECT_EQ(project_->GetAllChildren().size(), 5u);
  EXPECT_EQ(arrangement_->GetChildCount("track"), 0u);

  reader_.ReadProjectArrayLength(*arrangement_, "track_count", 3, {});
  const std::vector<data::DataGroup*> tracks = arrangement_->GetChildren("track");
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(ValueOf<std::vector<data::Id>>(*arrangement_, "TrackViewOrder"),
            (std::vector<data::Id>{IdOf(tracks[1]), IdOf(tracks[2])}));

  struct Case {
    const char* json;
    const data::DataGroup* selected;
    Texts lines;
  };
  for (const Case& c :
       {Case{"2", tracks[2], {}}, Case{"0", tracks[0], {}}, Case{"3", tracks[0], {"selected_track_index out of range"}},
        Case{"-1", tracks[0], {"selected_track_index out of range"}},
        Case{"2.0", tracks[0], {"Int expected for selected_track_index"}}}) {
    SCOPED_TRACE(c.json);
    log_.Clear();
    ReadValue("selected_track_index", c.json);
    EXPECT_EQ(Selected("SelectedTrackId"), IdOf(c.selected));
    EXPECT_EQ(log_.Messages(Engine, Severity::Error), c.lines);
  }
}

TEST_F(ProjectReaderTest, ExpandedDecksKeepTheIntegersThatNameDeckChannels) {
  std::vector<data::Id> channels;
  for (int i = 0; i < 3; ++i) channels.push_back(IdOf(audioGraph_->AddChild(std::make_unique<model::DeckChannel>())));
  ReadValue("expanded_decks", R"([0, "1", 2, 9, -1])");
  EXPECT_EQ(mixer_->ExpandedDecks().Get(), (std::vector<data::Id>{channels[0], channels[2]}));
  ReadValue("expanded_decks", "[]");
  ReadValue("expanded_decks", "{}");
  EXPECT_EQ(mixer_->ExpandedDecks().Get(), (std::vector<data::Id>{channels[0], channels[2]}));

  ReadValue("selected_deck_view_index", "1");
  EXPECT_EQ(Selected("SelectedDeckChannelId"), channels[1]);
}

TEST_F(ProjectReaderTest, ScenesTakeTheirSlotsAndATakenSlotFails) {
  const ProjectReader::Variables slot{{"scene_slot_index", 3}};
  ReadValue("scene", R"({"name": "Chorus", "deck_sequences": []})", slot);
  const std::vector<model::Scene*> scenes = project_->GetScenes();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]->SlotNumber().Get(), 3);
  EXPECT_EQ(scenes[0]->Length().Get(), 3840.0);

  EXPECT_EQ(FailureCode([&] { ReadValue("scene", R"({"name": "Again", "deck_sequences": []})", slot); }), 1);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Failed to add scene"});
  EXPECT_EQ(FailureCode([&] { ReadValue("unknown", "1"); }), 2);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error).back(), "Unrecognized argument \"unknown\"");
}

TEST_F(ProjectReaderTest, AnyOtherExceptionIsAnInternalError) {
  // Resources that fail the way an allocation does, while the loader fetches a migration script.
  struct FailingResources : FakeResources {
    std::string ReadResource(const std::string&) override { throw std::length_error("no room"); }
  } failing;
  ProjectReader reader{schema_, serialization_, failing, projectFolder_, contentFolder_, false, {}};
  EXPECT_EQ(reader.ReadProject(*project_, R"({"version": 72})").code, Code::InternalError);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Failed to read project file: no room"});
}

TEST(ToModelDeckTypeTest, ComparesExactly) {
  EXPECT_EQ(ToModelDeckType("drums"), "Drums");
  EXPECT_EQ(ToModelDeckType("instrument"), "Instrument");
  EXPECT_EQ(ToModelDeckType("plugin"), "Plugin");
  EXPECT_EQ(ToModelDeckType("sample"), "Sample");
  ::velmor::testing::LogCapture log;
  EXPECT_EQ(FailureCode([] { ToModelDeckType("Drums"); }), 0);
  EXPECT_EQ(log.Messages(Engine, Severity::Error), Texts{"Invalid deck type \"Drums\""});
}

}  // namespace
}  // namespace velmor::format::testing
