#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Application.h"
#include "model/CurveSequence.h"
#include "model/Model.h"
#include "model/Navigation.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "velmor/data/ActionList.h"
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

  // Saves the project as JSON, checks every group's value order, and reads the text into
  // loaded, which must save to the same text.
  void SaveAndReload(const Project& project, Project& loaded) {
    const data::DataGroupSerializationJSON serialization(false, true, factory, nullptr);
    const std::string text = serialization.Serialize(project);
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsObject()) << text;
    ExpectValueOrder(project, document["project"]);
    ASSERT_TRUE(serialization.Deserialize(loaded, text));
    EXPECT_EQ(serialization.Serialize(loaded), text);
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

  Project loaded;
  ASSERT_NO_FATAL_FAILURE(SaveAndReload(*project, loaded));
  EXPECT_EQ(loaded.Number().Get(), 810);
  EXPECT_EQ(loaded.GetScenes().size(), 2u);
}

// Starts and durations of the sequence's notes, in order.
std::vector<std::pair<double, double>> NoteSpans(const NoteSequence& sequence) {
  std::vector<std::pair<double, double>> spans;
  for (const Note* note : sequence.GetNotes()) spans.emplace_back(note->Start().Get(), note->Duration().Get());
  return spans;
}

TEST_F(ProjectTreeTest, SequencesAndPatternsEditedByCommandsUndoAndSaveInValueOrder) {
  ASSERT_EQ(Insert("application", "project"), kSuccess);
  Project* project = model.GetApplication().GetProject();
  for (const char* key : {"scene", "noteSequence", "curveSequence"}) {
    ASSERT_EQ(Insert("application.project", key), kSuccess) << key;
  }
  ASSERT_EQ(Insert("application.project.scene[0]", "pattern"), kSuccess);
  NoteSequence* notes = project->GetNoteSequences().at(0);
  CurveSequence* curve = GetCurveSequences(*project).at(0);

  const std::string sequence = "application.project.noteSequence[0]";
  EXPECT_EQ(Send(sequence, "AddNote", R"({"channel":0,"note_number":60,"start":0,"duration":480})"), kSuccess);
  EXPECT_EQ(Send(sequence, "AddNote", R"({"channel":0,"note_number":60,"start":"0","duration":480})"),
            (Answer{"INVALID_COMMAND",
                    "Add note command will always specify the channel, note number, start and duration of the note."}))
      << "a text where a number belongs counts as missing";
  EXPECT_EQ(SendById(*notes, "FillIn", R"({"channel":1,"note_number":36,"note_spacing":0.25,"fill_limit":3840})"),
            kSuccess);
  EXPECT_EQ(notes->GetNotes().size(), 4u) << "quarter notes up to, not touching, the limit";
  EXPECT_EQ(Send("application.project.curveSequence[0].Type", "SetData", R"({"data":"2"})"), kSuccess);
  EXPECT_EQ(SendById(*curve, "AddKeyFrame", R"({"time":0,"value":0.25,"interpolation":"1"})"), kSuccess);
  EXPECT_EQ(SendById(*curve, "AddKeyFrame", R"({"time":1920,"value":0.75})"), kSuccess);
  EXPECT_EQ(SendById(*curve, "AddKeyFrame", R"({"time":960,"value":0.5,"interpolation":"3"})"),
            (Answer{"INVALID_COMMAND", "Invalid interpolation method specified."}));
  EXPECT_DOUBLE_EQ(curve->GetValueAt(960.0, 1), 0.5) << "linear from the first key frame";

  const std::string pattern = "application.project.scene[0].pattern[0]";
  ASSERT_EQ(Send(pattern, "AddSequenceBinding",
                 R"({"sequence_endpoint":")" + sequence + R"(","target_endpoint":"application.project.scene[0]"})"),
            kSuccess);
  const std::string binding = pattern + ".sequenceBinding[0]";
  const std::int32_t first = notes->GetNotes().at(0)->GetId();
  EXPECT_EQ(Send(binding + ".SelectedEvents", "SetData", R"({"data":[)" + std::to_string(first) + "]}"), kSuccess);
  EXPECT_EQ(Send(binding, "DuplicateSelectedEvents"), kSuccess);
  const auto withCopy = NoteSpans(*notes);
  ASSERT_EQ(withCopy.size(), 5u);
  EXPECT_EQ(std::count(withCopy.begin(), withCopy.end(), std::pair<double, double>{480.0, 480.0}), 1)
      << "one span after the original";

  data::ActionList& undo = *registry.GetActionList();
  EXPECT_EQ(Send(binding, "RemoveSelectedEvents", R"({"start_action":true,"action_title":"id-view-remove-notes"})"),
            kSuccess);
  EXPECT_EQ(undo.GetActionTitle(undo.GetHistorySize()), "id-view-remove-notes");
  EXPECT_EQ(notes->GetNotes().size(), withCopy.size() - 1);
  model.GetApplication().Undo();
  EXPECT_EQ(NoteSpans(*notes), withCopy);
  model.GetApplication().Redo();
  EXPECT_EQ(notes->GetNotes().size(), withCopy.size() - 1);

  Project loaded;
  ASSERT_NO_FATAL_FAILURE(SaveAndReload(*project, loaded));
  EXPECT_EQ(NoteSpans(*loaded.GetNoteSequences().at(0)), NoteSpans(*notes));
}

}  // namespace
}  // namespace velmor::tidewheel::model
