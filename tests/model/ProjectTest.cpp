#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;

class ProjectFixture : public testing::ModelFixture {
 protected:
  ProjectFixture() { project = static_cast<Project*>(application->AddChild(std::make_unique<Project>())); }

  template <typename T>
  data::DataValue<T>& Value(const char* name) {
    return *data::GetTypedValue<T>(*project, name);
  }

  Project* project = nullptr;
};

TEST_F(ProjectFixture, ValuesInDeclarationOrderWithTheirFlags) {
  EXPECT_STREQ(project->GetDescription(), "Project data");
  std::string colors;
  for (int round = 0; round < 2; ++round) {
    for (const char* rgb : {"f8821a", "0f88ca", "dc1d49", "8dc63f", "db4e27", "173ba2", "2bb673", "c02626", "fac313",
                            "4eb648", "16308b", "1fad26", "ce359e", "1dbebd", "006838", "474ba0"}) {
      colors += (colors.empty() ? "" : ",") + std::string(rgb) + "ff";
    }
  }
  const bool noUndo = true;
  const bool undo = false;
  testing::ExpectValues(
      *project,
      {
          {"Number", "888", "A number that may be manipulated in a limited fashion", undo, true},
          {"BPM", "120.0000000000", "Tempo at which the arrangement is playing (beats per minute).", undo, true},
          {"InputOctave", "3", "The octave that user note input (i.e. pads, computer keyboard) will be interpreted in",
           noUndo, true},
          {"ScaleRootNote", "0", "The root note of the scale, the first part of the scale description.", undo, true},
          {"ScaleType", "1", "The type of the scale, the second part of the scale decription.", undo, true},
          {"OriginKeySet", "0", "Whether the origin key has been set for the project.", undo, true},
          {"Transpose", "0", "The project key transpose value.", undo, true},
          {"ActivePadBank", "0", "The set of pads that are triggerable via an 8-button control surface mapping.",
           noUndo, true},
          {"ActivePlayControlArea", "0", "The area that is receiving play state control events.", noUndo, true},
          {"ShowArrangementView", "0", "Whether the arrangement view is shown", noUndo, true},
          {"ShowEffectsView", "0", "Whether the effects view is currently being shown", noUndo, true},
          {"UserEffectsViewPreference", "0", "Effects visibility preference that is manually set by the user", noUndo,
           true},
          {"DeckSceneViewRatio", "0.5000000000", "The ratio of real estate taken up between deck and scene view",
           noUndo, true},
          {"DeckSceneViewCollapsed", "0", "Whether the deck / scene splitter is collapsed", noUndo, true},
          {"DeckLibraryViewRatio", "0.2500000000",
           "The ratio of real estate taken up between deck and scene vs library and arrangement", noUndo, true},
          {"VerticalMainViewCollapsed", "0", "Whether the upper / lower main view splitter is collapsed", noUndo, true},
          {"SceneTrackSelectionChannel", "0",
           "Used to indicate which channel is selected (and therefore receives control events) when the scene track "
           "is selected",
           noUndo, true},
          {"SelectedDeckChannelId", "-1", "ID of the selected deck channel.", noUndo, true},
          {"SelectedDeckChannelExpanded", "1", "Whether the selected deck channel is expanded.", noUndo, true},
          {"SelectedSceneId", "-1", "ID of the selected scene.", noUndo, true},
          {"SelectedTrackId", "-1", "The ID of the currently selected track or -1 for the master track.", noUndo, true},
          {"DisplayedAudioDeckId", "-1",
           "The ID of the currently displayed audio source deck, or invalid if no audio source deck is displayed.",
           noUndo, true},
          {"ProjectBatchCount", "0", "The number of batch updates that are currently active.", undo, true},
          {"NextRecordingNumber", "1", "The number of the next recording.", noUndo, true},
          {"AudioRecordingsSinceLastSave", "", "Audio recordings that have been made since the project was last saved",
           noUndo, true},
          {"DiscardRecordingsOnProjectTearDown", "0", "Whether to discard recordings when loading a project.", noUndo,
           true},
          {"SceneTabColors", colors, "The colors for each scene tab", undo, true},
          {"TapTempoActive", "0", "Whether Tap Tempo is active.", noUndo, true},
          {"DisplayedAudioClipIdOfClipView", "-1", "The id of the clip that is first selected.", noUndo, true},
          {"AudioTrackDefaultNumEffectSlots", "0,6",
           "Default number of effect slots on an audio track channel strip. Size is 2 corresponding to the pre-gain "
           "and post-fader effect slots.",
           noUndo, true},
      });
  EXPECT_EQ(Value<std::vector<Color>>("SceneTabColors").Get()[16], (Color{248 / 255.0, 130 / 255.0, 26 / 255.0, 1.0}));
}

// The value keeps min, max and origin as presets and clamps a set below or above them.
template <typename T>
void ExpectLinearRange(data::DataValue<T>& value, T minimum, T maximum, T origin, const data::CallerID& caller) {
  SCOPED_TRACE(value.GetName());
  ASSERT_NE(value.GetRange(), nullptr);
  EXPECT_EQ(value.GetRange()->kind, data::ControlRange<T>::Linear);
  EXPECT_EQ(value.GetPresets().at("MIN"), minimum);
  EXPECT_EQ(value.GetPresets().at("MAX"), maximum);
  EXPECT_EQ(value.GetPresets().at("ORIGIN"), origin);
  value.Set(minimum - 1, &caller);
  EXPECT_EQ(value.Get(), minimum);
  value.Set(maximum + 1, &caller);
  EXPECT_EQ(value.Get(), maximum);
}

TEST_F(ProjectFixture, RangedValuesClampAndCarryTheirPresets) {
  ExpectLinearRange(Value<std::int32_t>("Number"), 0, 1002, 0, caller);
  ExpectLinearRange(Value<double>("BPM"), 1.0, 999.0, 1.0, caller);
  ExpectLinearRange(Value<std::int32_t>("InputOctave"), -2, 8, 3, caller);
  ExpectLinearRange(Value<std::int32_t>("Transpose"), -12, 12, 0, caller);
  ExpectLinearRange(Value<std::int32_t>("ActivePadBank"), 0, 1, 0, caller);
  ExpectLinearRange(Value<double>("DeckSceneViewRatio"), 0.0, 1.0, 0.5, caller);
  Value<double>("BPM").Set(0.5, &caller);
  EXPECT_EQ(Value<double>("BPM").Get(), 1.0);
  EXPECT_EQ(Value<double>("DeckLibraryViewRatio").GetRange(), nullptr);
}

TEST_F(ProjectFixture, AdjustAddsTheDeltaWithinTheRangeAsOneUndoStep) {
  registry.EnableUndo();
  struct Step {
    std::string parameters;
    std::int32_t expected;
  };
  const std::string maximum = std::to_string(std::numeric_limits<std::int32_t>::max());
  const std::string minimum = std::to_string(std::numeric_limits<std::int32_t>::min());
  for (const Step& step : {Step{R"({"delta":200})", 1002}, Step{R"({"delta":5})", 1002}, Step{R"({"delta":-2000})", 0},
                           Step{R"({"delta":)" + maximum + "}", 1002}, Step{R"({"delta":)" + minimum + "}", 0},
                           Step{R"({"delta":7})", 7}}) {
    EXPECT_EQ(Send("application.project", "Adjust", step.parameters), kSuccess) << step.parameters;
    EXPECT_EQ(project->Number().Get(), step.expected) << step.parameters;
  }
  const std::string refusal = "An adjust command will always contain a valid delta value";
  for (const char* parameters : {R"({"delta":"5"})", R"({"delta":1.5})", "{}"}) {
    const LogCapture log;
    EXPECT_EQ(Send("application.project", "Adjust", parameters), (Answer{"INVALID_COMMAND", refusal})) << parameters;
    EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Command response error (code 1): " + refusal));
  }
  EXPECT_EQ(project->Number().Get(), 7);

  data::ActionList& undo = *registry.GetActionList();
  EXPECT_EQ(undo.GetActionTitle(undo.GetHistorySize()), "Adjust");
  undo.Undo();
  EXPECT_EQ(project->Number().Get(), 0);
  undo.Redo();
  EXPECT_EQ(project->Number().Get(), 7);
}

TEST_F(ProjectFixture, StartsWithoutChildrenAndTakesOneScenePlayer) {
  EXPECT_TRUE(project->GetAllChildren().empty());
  EXPECT_TRUE(project->GetScenes().empty());
  EXPECT_NE(project->AddChild(std::make_unique<ScenePlayer>()), nullptr);
  const LogCapture log;
  EXPECT_EQ(project->AddChild(std::make_unique<ScenePlayer>()), nullptr);
  EXPECT_EQ(project->GetChildren("scenePlayer").size(), 1u);
}

TEST_F(ProjectFixture, UniqueSceneNamesCountOnFromTheTakenOnes) {
  EXPECT_EQ(project->MakeUniqueSceneName("Verse"), "Verse");
  for (const char* name : {"Verse", "Verse 2", "Scene 2"}) {
    auto* scene = static_cast<Scene*>(project->AddChild(std::make_unique<Scene>()));
    scene->Name().Set(name, nullptr);
  }
  EXPECT_EQ(project->MakeUniqueSceneName("Verse"), "Verse 3");
  EXPECT_EQ(project->MakeUniqueSceneName("Verse 2"), "Verse 3");
  EXPECT_EQ(project->MakeUniqueSceneName("Scene 2"), "Scene 3");
  EXPECT_EQ(project->MakeUniqueSceneName("Chorus"), "Chorus");
}

class RecentProjectPathsTest : public ::testing::Test {
 protected:
  std::vector<std::string>& Paths() { return paths_; }
  std::vector<std::string> Add(const std::string& path) {
    auto* value = data::GetTypedValue<std::vector<std::string>>(settings, "RecentProjectPaths");
    value->Set(paths_, nullptr);
    settings.AddRecentProjectPath(path);
    return value->Get();
  }

  Settings settings;
  std::vector<std::string> paths_;
};

TEST_F(RecentProjectPathsTest, NewestFirstWithoutRepeatsAndAtMostTwenty) {
  for (int i = 0; i < 20; ++i) Paths().push_back("/p" + std::to_string(i) + ".zod");
  std::vector<std::string> result = Add("/new.zod");
  ASSERT_EQ(result.size(), 20u);
  EXPECT_EQ(result.front(), "/new.zod");
  EXPECT_EQ(result.back(), "/p18.zod") << "the oldest is dropped";

  result = Add("/p7.zod");
  ASSERT_EQ(result.size(), 20u);
  EXPECT_EQ(result.front(), "/p7.zod");
  EXPECT_EQ(result.back(), "/p19.zod") << "nothing is dropped when the path moves up";
  EXPECT_EQ(std::count(result.begin(), result.end(), "/p7.zod"), 1);

  Paths() = {"/a.zod", "/A.zod"};
  EXPECT_EQ(Add("/a.zod"), (std::vector<std::string>{"/a.zod", "/A.zod"})) << "compared case-sensitively";
}

TEST(QuantizeSize, DivisionsInTicksAndAFallbackForAnythingElse) {
  Settings settings;
  auto* size = data::GetTypedValue<std::string>(settings, "QuantizeSize");
  EXPECT_EQ(settings.GetQuantizeSizeInTicks(), 240.0) << "the default 1/16";
  for (const auto& [text, ticks] : std::vector<std::pair<std::string, double>>{
           {"1/32", 120.0}, {"1/8", 480.0}, {"1/4", 960.0}, {"1/3", 1280.0}, {"1/16T", 240.0}, {"1/ 2", 1920.0}}) {
    size->Set(text, nullptr);
    const LogCapture log;
    EXPECT_DOUBLE_EQ(settings.GetQuantizeSizeInTicks(), ticks) << text;
    EXPECT_TRUE(log.Lines().empty()) << text;
  }
  for (const char* text : {"", "1", "1/", "1/x", "1/0", "1/-4", "1/inf", "1/nan", "1/1e-320", "1/1e999"}) {
    size->Set(text, nullptr);
    const LogCapture log;
    EXPECT_EQ(settings.GetQuantizeSizeInTicks(), 240.0) << text;
    EXPECT_EQ(log.Messages(channel::Model, Severity::Warning).size(), 1u) << text;
  }
}

}  // namespace
}  // namespace velmor::tidewheel::model
