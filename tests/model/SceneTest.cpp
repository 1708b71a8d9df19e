#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Navigation.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;
using Handle = std::unique_ptr<data::CallbackHandleBase>;

class SceneFixture : public testing::ModelFixture {
 protected:
  SceneFixture() {
    registry.EnableUndo();
    auto* project = AppendChild(*application, std::make_unique<Project>());
    scene = AppendChild(*project, std::make_unique<Scene>());
    player = AppendChild(*project, std::make_unique<ScenePlayer>());
  }

  Answer SetLength(const std::string& parameters) {
    return Send("application.project.scene[0]", "SetLength", parameters);
  }

  Scene* scene = nullptr;
  ScenePlayer* player = nullptr;
};

TEST_F(SceneFixture, NewGroupsHoldTheirDefaults) {
  EXPECT_STREQ(scene->GetDescription(), "Scene group");
  const std::string bar = "3840.0000000000";
  testing::ExpectValues(*scene,
                        {
                            {"Name", "", "Name of this scene", false, true},
                            {"Color", "ff00ffcc", "The color of the scene", false, true},
                            {"Length", bar, "The length of the scene in ticks.", false, true},
                            {"LoopStart", "0.0000000000", "The position in ticks that the loop starts at.", true, true},
                            {"LoopEnd", bar, "The position in ticks that the loop ends at.", true, true},
                            {"Position", "0.0000000000", "The position of the playhead in the scene.", true, true},
                            {"SlotNumber", "-1", "Slot number corresponding to this scene.", false, true},
                        });
  for (auto* value : {&scene->Length(), &scene->LoopStart(), &scene->LoopEnd()}) {
    EXPECT_EQ(value->GetRange(), nullptr) << value->GetName();
    EXPECT_EQ(value->GetPresets().at("USER_MAXIMUM"), 30720.0) << value->GetName();
  }
  EXPECT_EQ(scene->Length().GetPresets().at("USER_MINIMUM"), 3840.0);
  EXPECT_EQ(scene->LoopEnd().GetPresets().at("USER_MINIMUM"), 0.0);

  EXPECT_STREQ(player->GetDescription(), "ScenePlayer group");
  testing::ExpectValues(
      *player,
      {
          {"IsPlaying", "0", "Whether the scene player is playing."},
          {"Record", "0", "The recording state of the scene player."},
          {"RecordParameterAutomation", "1", "Whether or not to record parameter automation while record is true"},
          {"Overdub", "1", "The behaviour of recording."},
          {"PlayingSceneId", "-1", "Id of the currently playing scene. Do not set this value from the API."},
          {"NextPlayingSceneId", "-1", "Id of the next playing scene."},
          {"ScrollPosition", "0.0000000000", "The current vertical scroll position within the scene player."},
          {"ShowAutomationView", "0", "Whether the automation view is shown."},
      },
      true, true);
  auto& scroll = *data::GetTypedValue<double>(*player, "ScrollPosition");
  scroll.Set(1.5, &caller);
  EXPECT_EQ(scroll.Get(), 1.0);
}

TEST_F(SceneFixture, SetLengthMovesAWholeSceneLoopAlongAndTellsTheListeners) {
  std::vector<std::pair<double, double>> changes;
  Handle handle =
      scene->LengthChanged.Add([&changes](double old, double length) { changes.emplace_back(old, length); }, &caller);
  EXPECT_EQ(SetLength(R"({"length":7680})"), kSuccess);
  EXPECT_EQ(scene->Length().Get(), 7680.0);
  EXPECT_EQ(scene->LoopEnd().Get(), 7680.0);
  EXPECT_EQ(changes, (std::vector<std::pair<double, double>>{{3840.0, 7680.0}})) << "even the caller hears it";

  scene->LoopStart().Set(960.0, &caller);
  EXPECT_EQ(SetLength(R"({"length":30720})"), kSuccess);
  EXPECT_EQ(scene->Length().Get(), 30720.0);
  EXPECT_EQ(scene->LoopEnd().Get(), 7680.0) << "a loop inside the scene stays";

  data::ActionList& undo = *registry.GetActionList();
  EXPECT_EQ(undo.GetActionTitle(undo.GetHistorySize()), "id-command-scene-length-change");
  undo.Undo();
  EXPECT_EQ(scene->Length().Get(), 7680.0);
}

TEST_F(SceneFixture, SetLengthRefusesMissingAndOutOfBoundsLengths) {
  int changes = 0;
  Handle handle = scene->LengthChanged.Add([&changes](double, double) { ++changes; }, nullptr);
  const std::string untyped = "No or wrongly typed length parameter given";
  const std::string bounds = "Length parameter is out of bounds";
  for (const auto& [parameters, text] :
       std::vector<std::pair<std::string, std::string>>{{"{}", untyped},
                                                        {R"({"length":"3840"})", untyped},
                                                        {R"({"length":30720.5})", bounds},
                                                        {R"({"length":0})", bounds},
                                                        {R"({"length":-960.0})", bounds}}) {
    const LogCapture log;
    EXPECT_EQ(SetLength(parameters), (Answer{"INVALID_COMMAND", text})) << parameters;
  }
  EXPECT_EQ(scene->Length().Get(), 3840.0);
  EXPECT_EQ(scene->LoopEnd().Get(), 3840.0);
  EXPECT_EQ(changes, 0);
}

TEST_F(SceneFixture, PlayAsksEveryListenerButTheCallersOwn) {
  std::vector<bool> requests;
  bool ownCalled = false;
  Handle other = player->PlayRequested.Add([&requests](bool play) { requests.push_back(play); }, nullptr);
  Handle own = player->PlayRequested.Add([&ownCalled](bool) { ownCalled = true; }, &caller);
  EXPECT_EQ(Send("application.project.scenePlayer", "Play", R"({"play":true})"), kSuccess);
  EXPECT_EQ(Send("application.project.scenePlayer", "Play", R"({"play":false})"), kSuccess);
  for (const char* parameters : {R"({"play":1})", R"({"play":"true"})", "{}"}) {
    const LogCapture log;
    EXPECT_EQ(Send("application.project.scenePlayer", "Play", parameters),
              (Answer{"INVALID_COMMAND", "The scene player play state must be specified"}));
  }
  EXPECT_EQ(requests, (std::vector<bool>{true, false}));
  EXPECT_FALSE(ownCalled);
  EXPECT_EQ(data::GetTypedValue<bool>(*player, "IsPlaying")->Get(), false) << "the engine keeps the play state";
}

TEST_F(SceneFixture, ResetLoopSpansTheWholeScene) {
  scene->Length().Set(7680.0, &caller);
  scene->LoopStart().Set(960.0, &caller);
  scene->LoopEnd().Set(1920.0, &caller);
  scene->ResetLoop(&caller);
  EXPECT_EQ(scene->LoopStart().Get(), 0.0);
  EXPECT_EQ(scene->LoopEnd().Get(), 7680.0);
  scene->ResetLoop(&caller);
  EXPECT_EQ(scene->LoopEnd().Get(), 7680.0);
}

}  // namespace
}  // namespace velmor::tidewheel::model
