#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Application.h"
#include "model/Model.h"
#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using Handle = std::unique_ptr<data::CallbackHandleBase>;

// Checks that each group's object lists the group's values first, in declaration order, and
// that the same holds for every child group below.
void ExpectValueOrder(const data::DataGroup& group, const rapidjson::Value& object) {
  SCOPED_TRACE(group.GetName());
  ASSERT_TRUE(object.IsObject());
  auto member = object.MemberBegin();
  for (const auto& value : group.GetValues()) {
    ASSERT_NE(member, object.MemberEnd()) << value->GetName();
    EXPECT_EQ(member->name.GetString(), value->GetName());
    ++member;
  }
  for (const data::DataGroup* child : group.GetAllChildren()) {
    const rapidjson::Value& written = object[child->GetName().c_str()];
    const int index = group.GetChildIndex(*child);
    ExpectValueOrder(*child, written.IsArray() ? written[static_cast<rapidjson::SizeType>(index)] : written);
  }
}

// The project built in the model's tree by JSON commands alone, as a client would build it.
class ProjectTreeTest : public ::testing::Test {
 protected:
  ProjectTreeTest() : model(factory), registry(model.GetRegistry()) {
    registry.SetMessageQueue(&outgoing);
    registry.EnableUndo();
  }

  Answer Send(const std::string& endpoint, const std::string& name, const std::string& parameters = "{}") {
    return testing::RunCommand(registry, outgoing, caller, R"("endpoint":")" + endpoint + "\"", name, parameters);
  }
  Answer SendById(const data::Data& node, const std::string& name, const std::string& parameters = "{}") {
    return testing::RunCommand(registry, outgoing, caller, R"("id":)" + std::to_string(node.GetId()), name, parameters);
  }
  Answer Insert(const std::string& endpoint, const std::string& key) {
    return Send(endpoint, "InsertChildGroup", R"({"data":"{\")" + key + R"(\":{}}"})");
  }

  data::DataGroupFactory factory;
  thread::MessageQueue outgoing;
  Model model;
  data::DataRegistry& registry;
  data::CallerID caller;
};

TEST_F(ProjectTreeTest, CommandsByIdentifierAndEndpointUndoAndSaveInValueOrder) {
  ASSERT_EQ(Insert("application", "project"), kSuccess);
  Project* project = model.GetApplication().GetProject();
  ASSERT_NE(project, nullptr);
  for (const char* key : {"scenePlayer", "scene", "scene", "noteSequence"}) {
    ASSERT_EQ(Insert("application.project", key), kSuccess) << key;
  }
  Scene* second = GetScene(*project, 1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(SendById(*second, "InsertChildGroup", R"({"data":"{\"pattern\":{}}"})"), kSuccess);
  ScenePlayer* player = GetScenePlayer(*project);
  ASSERT_NE(player, nullptr);

  // Recording listeners stand in for the engine's.
  std::vector<bool> playRequests;
  bool ownPlayRequest = false;
  std::vector<double> lengths;
  Handle engine = player->PlayRequested.Add([&playRequests](bool play) { playRequests.push_back(play); }, nullptr);
  Handle own = player->PlayRequested.Add([&ownPlayRequest](bool) { ownPlayRequest = true; }, &caller);
  Handle length = second->LengthChanged.Add([&lengths](double, double now) { lengths.push_back(now); }, nullptr);

  EXPECT_EQ(SendById(*project, "Adjust", R"({"delta":-88})"), kSuccess);
  EXPECT_EQ(Send("application.project", "Adjust", R"({"delta":10})"), kSuccess);
  EXPECT_EQ(project->Number().Get(), 810);
  EXPECT_EQ(Send("application.project.scene[1]", "SetLength", R"({"length":11520})"), kSuccess);
  EXPECT_EQ(SendById(*player, "Play", R"({"play":true})"), kSuccess);
  EXPECT_EQ(Send("application.project.scenePlayer", "Play", R"({"play":"yes"})"),
            (Answer{"INVALID_COMMAND", "The scene player play state must be specified"}));
  EXPECT_EQ(Send("application.project.scene[1].pattern[0]", "AddSequenceBinding",
                 R"({"sequence_endpoint":"application.project.noteSequence[0]",)"
                 R"("target_endpoint":"application.project.scene[0]"})"),
            kSuccess);
  EXPECT_EQ(second->LoopEnd().Get(), 11520.0);
  EXPECT_EQ(lengths, std::vector<double>{11520.0});
  EXPECT_EQ(playRequests, std::vector<bool>{true});
  EXPECT_FALSE(ownPlayRequest);
  Pattern* pattern = second->GetPatterns().at(0);
  ASSERT_EQ(GetSequenceBindings(*pattern).size(), 1u);
  EXPECT_EQ(GetSequenceBinding(*pattern, 0)->SequenceId().Get().value, project->GetChild("noteSequence", 0)->GetId());

  Application& application = model.GetApplication();
  application.Undo();  // the binding
  EXPECT_TRUE(GetSequenceBindings(*pattern).empty());
  application.Undo();  // the length
  EXPECT_EQ(second->Length().Get(), 3840.0);
  application.Undo();
  EXPECT_EQ(project->Number().Get(), 800);
  application.Redo();
  application.Redo();
  EXPECT_EQ(project->Number().Get(), 810);
  EXPECT_EQ(second->Length().Get(), 11520.0);

  const data::DataGroupSerializationJSON serialization(false, true, factory, nullptr);
  const std::string text = serialization.Serialize(*project);
  rapidjson::Document document;
  document.Parse(text.c_str());
  ASSERT_TRUE(document.IsObject()) << text;
  ExpectValueOrder(*project, document["project"]);

  Project loaded;
  ASSERT_TRUE(serialization.Deserialize(loaded, text));
  EXPECT_EQ(serialization.Serialize(loaded), text);
  EXPECT_EQ(loaded.Number().Get(), 810);
  EXPECT_EQ(loaded.GetScenes().size(), 2u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
