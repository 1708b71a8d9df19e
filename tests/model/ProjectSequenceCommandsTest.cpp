#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ProjectEditingFixture.h"
#include "model/ChannelStrip.h"
#include "model/CompressorNode.h"
#include "model/KeyFrame.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/SidechainInputs.h"
#include "support/LogCapture.h"
#include "velmor/data/Connection.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;
using Ids = std::vector<std::int32_t>;

Answer Refused(const std::string& text) { return {"INVALID_COMMAND", text}; }

struct RefusalCase {
  std::string parameters;
  std::string text;
};

// Two scenes over a sample, a drums, an instrument and a plug-in deck.
class SequenceCommandsTest : public testing::ProjectEditingFixture {
 protected:
  SequenceCommandsTest() {
    for (const char* type : {"Sample", "Drums", "Instrument", "Plugin"}) AddDeckChannel(type);
    project->CreateScene(-1, "", nullptr);
    project->CreateScene(-1, "", nullptr);
  }

  DeckChannel* Channel(int index) const { return GetDeckChannel(*graph, index); }
  NoteSequence* Notes(const Pattern& pattern, bool primary = true) const {
    const data::Id id = primary ? pattern.PrimaryNoteSequenceId().Get() : pattern.SecondaryNoteSequenceId().Get();
    return dynamic_cast<NoteSequence*>(registry.Find(id));
  }
  static std::vector<std::int32_t> Channels(const NoteSequence& sequence) {
    std::vector<std::int32_t> channels;
    for (const Note* note : sequence.GetNotes()) channels.push_back(note->Channel().Get());
    return channels;
  }

  // Each parameter set is refused with its text and changes nothing.
  void ExpectRefusals(const std::string& command, const std::vector<RefusalCase>& cases) {
    for (const RefusalCase& test : cases) {
      SCOPED_TRACE(command + " " + test.parameters);
      const std::string before = Image();
      EXPECT_EQ(SendToProject(command, test.parameters), Refused(test.text));
      EXPECT_TRUE(SameImage(before));
    }
  }
  // The command succeeds as one undo step, and undoing it restores the project.
  void ExpectOneUndoStep(const std::string& command, const std::string& parameters, const std::string& title) {
    const std::string before = Image();
    const std::size_t steps = UndoSteps();
    ASSERT_EQ(SendToProject(command, parameters), kSuccess);
    ASSERT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(registry.GetActionList()->GetActionTitle(UndoSteps()), title);
    Undo();
    EXPECT_TRUE(SameImage(before));
    ASSERT_EQ(SendToProject(command, parameters), kSuccess);
  }
};

TEST_F(SequenceCommandsTest, RemoveSequenceRemovesNoteAndCurveSequencesOnly) {
  ExpectRefusals("RemoveSequence",
                 {
                     {"{}", "Remove sequence command will always specify the id of sequence to delete."},
                     {R"({"id":"3"})", "Remove sequence command will always specify the id of sequence to delete."},
                     {R"({"id":999999})", "Failed to remove a sequence because it didn't exist."},
                 });
  CurveSequence* curve = project->AddParameterCurveSequence(*PatternOf(0, 0), "channelStrip.level.Gain", true, nullptr);
  const CurveSequence* idle = project->FindIdleCurveSequence(curve->TargetParameterId().Get());
  for (const data::DataGroup* other :
       {static_cast<const data::DataGroup*>(idle), static_cast<const data::DataGroup*>(GetScenePlayer(*project))}) {
    const std::string before = Image();
    EXPECT_EQ(SendToProject("RemoveSequence", R"({"id":)" + std::to_string(other->GetId()) + "}"), kSuccess);
    EXPECT_TRUE(SameImage(before)) << other->GetName();
  }
  const std::size_t notes = project->GetNoteSequences().size();
  ExpectOneUndoStep("RemoveSequence", R"({"id":)" + std::to_string(Notes(*PatternOf(0, 1))->GetId()) + "}",
                    "id-view-remove-automation");
  EXPECT_EQ(project->GetNoteSequences().size(), notes - 1);
  EXPECT_EQ(SendToProject("RemoveSequence", R"({"id":)" + std::to_string(curve->GetId()) + "}"), kSuccess);
  EXPECT_TRUE(Curves().empty()) << "the only curve took its idle curve along";
}

TEST_F(SequenceCommandsTest, ClearDeckSequencesEmptiesOneDeckInOneScene) {
  ExpectRefusals("ClearDeckSequences",
                 {
                     {"{}", "ClearDeckSequences command will always specify a scene id."},
                     {R"({"scene_id":1})", "ClearDeckSequences command will always specify a deck channel id."},
                     {R"({"scene_id":999999,"deck_channel_id":1})", "The specified scene does not exist."},
                 });
  Notes(*PatternOf(0, 1))->AddNote(0, 36, 0.0, 240.0, 100, nullptr);
  Notes(*PatternOf(1, 1))->AddNote(0, 36, 0.0, 240.0, 100, nullptr);
  project->AddParameterCurveSequence(*PatternOf(0, 1), "channelStrip.level.Gain", true, nullptr);
  project->AddParameterCurveSequence(*PatternOf(1, 1), "channelStrip.level.Gain", true, nullptr);
  const std::string scene = std::to_string(GetScene(*project, 0)->GetId());

  const std::string before = Image();
  EXPECT_EQ(SendToProject("ClearDeckSequences", R"({"scene_id":)" + scene + R"(,"deck_channel_id":)" +
                                                    std::to_string(project->GetId()) + "}"),
            kSuccess);
  EXPECT_TRUE(SameImage(before)) << "a deck channel no pattern names";

  ExpectOneUndoStep("ClearDeckSequences",
                    R"({"scene_id":)" + scene + R"(,"deck_channel_id":)" + std::to_string(Channel(1)->GetId()) + "}",
                    "id-command-sequences-clear-deck");
  EXPECT_TRUE(Notes(*PatternOf(0, 1))->GetNotes().empty());
  EXPECT_EQ(Notes(*PatternOf(1, 1))->GetNotes().size(), 1u) << "the other scene keeps its notes";
  const CurveSequence* idle = IdleCurves().at(0);
  EXPECT_EQ(BoundIds(*PatternOf(0, 1)), (Ids{Notes(*PatternOf(0, 1))->GetId(), idle->GetId()}))
      << "the curve went; the idle curve is bound in its place";
  EXPECT_EQ(Curves().size(), 2u);
}

TEST_F(SequenceCommandsTest, ClearPadSequencesTakesOnlyThePadsNotesAndCurves) {
  ExpectRefusals(
      "ClearPadSequences",
      {
          {"{}", "ClearPadSequences command will always specify a scene id."},
          {R"({"scene_id":1})", "ClearPadSequences command will always specify a deck channel id."},
          {R"({"scene_id":1,"deck_channel_id":2})", "ClearPadSequences command will always specify a pad index."},
          {R"({"scene_id":999999,"deck_channel_id":2,"pad_index":3})", "The specified scene does not exist."},
      });
  NoteSequence* notes = Notes(*PatternOf(0, 1));
  for (int pad : {1, 3, 3, 2}) notes->AddNote(pad, 36 + pad, 0.0, 240.0, 100, nullptr);
  const CurveSequence* padThree =
      project->AddParameterCurveSequence(*PatternOf(0, 1), "drumsDeck.channelStrip[3].level.Gain", true, nullptr);
  const CurveSequence* padTwo =
      project->AddParameterCurveSequence(*PatternOf(0, 1), "drumsDeck.channelStrip[2].level.Gain", true, nullptr);
  ASSERT_NE(padThree, nullptr);
  const std::string scene = std::to_string(GetScene(*project, 0)->GetId());

  ExpectOneUndoStep(
      "ClearPadSequences",
      R"({"scene_id":)" + scene + R"(,"deck_channel_id":)" + std::to_string(Channel(1)->GetId()) + R"(,"pad_index":3})",
      "id-command-sequences-clear-pad");
  EXPECT_EQ(Channels(*notes), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(Curves().size(), 2u) << "pad 2's curve and idle curve stay";
  EXPECT_NE(project->FindIdleCurveSequence(padTwo->TargetParameterId().Get()), nullptr);

  LogCapture log;
  const std::string before = Image();
  EXPECT_EQ(SendToProject("ClearPadSequences", R"({"scene_id":)" + scene + R"(,"deck_channel_id":)" +
                                                   std::to_string(Channel(0)->GetId()) + R"(,"pad_index":0})"),
            kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "Attempting to clear pad sequences for non-drums deck"));
  EXPECT_TRUE(SameImage(before));
}

TEST_F(SequenceCommandsTest, SetActiveNoteSequencesSwitchesEveryScenesPatternOrNone) {
  const std::string validIndex = "Set active note sequences command will always specify a valid deck index";
  const std::string validSequence = "Set active note sequence command will only attempt to activate a valid sequence";
  ExpectRefusals("SetActiveNoteSequences",
                 {
                     {R"({"active_sequence":1})",
                      "Set active note sequence command will always specify the index of the relevant deck."},
                     {R"({"deck_index":0})",
                      "Set active note sequence command will always specify the new note sequence to activate"},
                     {R"({"deck_index":4,"active_sequence":0})", validIndex},
                     {R"({"deck_index":-1,"active_sequence":0})", validIndex},
                     {R"({"deck_index":1,"active_sequence":1})", validSequence},
                     {R"({"deck_index":0,"active_sequence":2})", validSequence},
                 });
  // Only the second scene's sample pattern lacks a secondary: the first must stay as it is.
  const data::Id secondary = PatternOf(1, 0)->SecondaryNoteSequenceId().Get();
  PatternOf(1, 0)->SecondaryNoteSequenceId().Set(data::Id{}, nullptr);
  ExpectRefusals("SetActiveNoteSequences", {{R"({"deck_index":0,"active_sequence":1})", validSequence}});
  PatternOf(1, 0)->SecondaryNoteSequenceId().Set(secondary, nullptr);

  ExpectOneUndoStep("SetActiveNoteSequences", R"({"deck_index":0,"active_sequence":1})", "SetActiveNoteSequences");
  for (int scene : {0, 1}) {
    const Pattern& pattern = *PatternOf(scene, 0);
    EXPECT_EQ(pattern.ActiveNoteSequenceId().Get(), pattern.SecondaryNoteSequenceId().Get());
    EXPECT_EQ(BoundIds(pattern).at(0), pattern.SecondaryNoteSequenceId().Get().value);
  }

  for (Scene* scene : project->GetScenes()) project->RemoveChild(scene, nullptr);
  EXPECT_EQ(SendToProject("SetActiveNoteSequences", R"({"deck_index":7,"active_sequence":0})"), kSuccess)
      << "no scene, nothing to refuse";
}

TEST_F(SequenceCommandsTest, AddPatternAutomationAddsTheNamedKindOfCurve) {
  const std::string pattern = R"({"pattern_id":)" + std::to_string(PatternOf(0, 0)->GetId());
  const std::string nothing = "Failed to create automation sequence, no automation specified.";
  ExpectRefusals(
      "AddPatternAutomation",
      {
          {R"({"pitch_bend":true})", "AddPatternAutomation command will always specify a pattern id."},
          {pattern + "}",
           "AddPatternAutomation command will always specify the parameter_endpoint for the parameter "
           "under automation, or the control_number of the MIDI control, or have pitch_bend set to true."},
          {R"({"pattern_id":999999,"pitch_bend":true})", "The specified pattern does not exist."},
          {pattern + R"(,"pitch_bend":false})", nothing},
          {pattern + R"(,"parameter_endpoint":"","pitch_bend":true})", nothing},
          {pattern + R"(,"control_number":-1})", nothing},
          {pattern + R"(,"parameter_endpoint":"channelStrip.level.Missing"})", "Failed to create automation sequence."},
      });
  ExpectOneUndoStep("AddPatternAutomation",
                    pattern + R"(,"parameter_endpoint":"channelStrip.level.Gain","add_key_frames":false})",
                    "AddPatternAutomation");
  EXPECT_TRUE(GetKeyFrames(*Curves().at(0)).empty());
  EXPECT_EQ(SendToProject("AddPatternAutomation", pattern + R"(,"control_number":74,"pitch_bend":true})"), kSuccess);
  EXPECT_EQ(Curves().back()->Type().Get(), CurveSequence::CurveType::ControlChange) << "a control number comes first";
  EXPECT_EQ(SendToProject("AddPatternAutomation", pattern + R"(,"pitch_bend":true})"), kSuccess);
  EXPECT_EQ(Curves().back()->Type().Get(), CurveSequence::CurveType::PitchBend);
}

TEST_F(SequenceCommandsTest, ViewOrderFollowsTheListThenAscendingIdentifiers) {
  LogCapture log;
  const std::vector<data::Id> order = {Channel(3)->GetId(), project->GetId(), Channel(1)->GetId()};
  project->SetDeckChannelViewOrder(order, nullptr);
  std::vector<std::int32_t> orders;
  for (int i = 0; i < 4; ++i) orders.push_back(data::GetTypedValue<std::int32_t>(*Channel(i), "ViewOrder")->Get());
  EXPECT_EQ(orders, (std::vector<std::int32_t>{2, 1, 3, 0}));
  EXPECT_EQ(log.Messages(logging::channel::Model, logging::Severity::Warning),
            (std::vector<std::string>{
                "Deck channel in view model not found in data model, ID: " + std::to_string(project->GetId()),
                "2 deck channels in the data model did not exist in the view model."}));
}

TEST_F(SequenceCommandsTest, CopiedCompressorsRebuildTheirSidechains) {
  ChannelStrip* strip = GetChannelStrip(*Channel(0), 0);
  data::DataGroup* unit = strip->AddChild(Make("effectsUnit"));
  unit->AddChild(Make("effectSlot"));  // without an effect
  auto* compressor = static_cast<CompressorNode*>(
      unit->AddChild(Make("effectSlot"))->AddChild(Make("effect"))->AddChild(Make("compressor")));
  const data::Id source = GetChannelStrip(*Channel(1), 0)->GetId();
  compressor->SidechainEndpoint().Set(source, nullptr);

  RestoreSidechainInputs(*strip);
  std::vector<std::tuple<std::int32_t, int, int>> links;
  for (data::DataGroup* child : graph->GetChildren("connection")) {
    auto& connection = static_cast<audio::model::Connection&>(*child);
    if (connection.To().Get() == data::Id(compressor->GetId())) {
      links.emplace_back(connection.From().Get(), connection.FromPort().Get(), connection.ToPort().Get());
    }
  }
  EXPECT_EQ(links, (std::vector<std::tuple<std::int32_t, int, int>>{{source, 0, 2}, {source, 1, 3}}));
}

}  // namespace
}  // namespace velmor::tidewheel::model
