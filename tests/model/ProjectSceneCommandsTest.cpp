#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectEditingFixture.h"
#include "RecordingUsageEvents.h"
#include "model/KeyFrame.h"
#include "model/NoteSequence.h"
#include "support/LogCapture.h"
#include "velmor/audio/Scale.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using velmor::analytics::testing::Event;
using velmor::analytics::testing::RecordingUsageEvents;
using velmor::testing::LogCapture;
using Ids = std::vector<std::int32_t>;

Answer Refused(const std::string& text) { return {"INVALID_COMMAND", text}; }

// A project with a deck channel of each type, and a recorder of the usage events.
class SceneCommandsTest : public testing::ProjectEditingFixture {
 protected:
  SceneCommandsTest() {
    for (const char* type : {"Sample", "Drums", "Instrument", "Plugin"}) AddDeckChannel(type);
    velmor::analytics::SetUsageEvents(events);
  }
  ~SceneCommandsTest() override { velmor::analytics::SetUsageEvents(nullptr); }

  std::vector<std::int32_t> SlotNumbers() const {
    std::vector<std::int32_t> slots;
    for (const Scene* scene : project->Scenes()) slots.push_back(scene->SlotNumber().Get());
    return slots;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Scene* scene : project->Scenes()) names.push_back(scene->Name().Get());
    return names;
  }
  Scene* AddScene(std::int32_t slot, const std::string& name) { return project->CreateScene(slot, name, nullptr); }
  NoteSequence* Sequence(data::Id id) const { return dynamic_cast<NoteSequence*>(registry.Find(id)); }
  data::Id SelectedScene() const { return data::GetTypedValue<data::Id>(*project, "SelectedSceneId")->Get(); }
  data::DataValue<bool>& AutomationViewShown() const {
    return *data::GetTypedValue<bool>(*GetScenePlayer(*project), "ShowAutomationView");
  }

  std::shared_ptr<RecordingUsageEvents> events = std::make_shared<RecordingUsageEvents>();
};

TEST_F(SceneCommandsTest, AddSceneTakesTheFirstFreeSlotAndRefusesATakenOne) {
  for (std::int32_t slot : {0, 1, 3}) AddScene(slot, "Scene " + std::to_string(slot + 1));
  AutomationViewShown().Set(true, nullptr);
  LogCapture log;
  EXPECT_EQ(SendToProject("AddScene", R"({"slot_number":1})"), Refused("Failed to create scene"));
  EXPECT_TRUE(log.Contains(logging::channel::Data, logging::Severity::Error,
                           "A scene with the specified slot number already exists."));
  EXPECT_FALSE(AutomationViewShown().Get()) << "hidden before the slot is tested";

  const std::size_t steps = UndoSteps();
  EXPECT_EQ(SendToProject("AddScene"), kSuccess);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(registry.GetActionList()->GetActionTitle(UndoSteps()), "id-command-scene-add");
  EXPECT_EQ(SlotNumbers(), (std::vector<std::int32_t>{0, 1, 3, 2}));
  EXPECT_EQ(Names().back(), "Scene 3") << "Scene 2 is taken";
  EXPECT_EQ(SelectedScene().value, project->GetScenes().back()->GetId());
  EXPECT_EQ(SendToProject("AddScene", R"({"slot_number":-5,"name":"Verse"})"), kSuccess);
  EXPECT_EQ(SlotNumbers().back(), -5) << "other slot numbers are taken as they are";
  EXPECT_EQ(Names().back(), "Verse");

  const Event added{"Scenes", "Add Scene", "Empty scene added", velmor::analytics::kNoValue};
  EXPECT_EQ(events->Events(), (std::vector<Event>{added, added, added})) << "sent whatever the outcome";
}

TEST_F(SceneCommandsTest, NextFreeSlotNumberIsTheFirstGap) {
  for (const auto& [slots, expected] : std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>>{
           {{0, 1, 3}, 2}, {{1, 2}, 0}, {{}, 0}, {{2, 0, 1}, 3}}) {
    std::vector<std::unique_ptr<Scene>> owned;
    std::vector<Scene*> scenes;
    for (std::int32_t slot : slots) {
      owned.push_back(std::make_unique<Scene>());
      owned.back()->SlotNumber().Set(slot, nullptr);
      scenes.push_back(owned.back().get());
    }
    EXPECT_EQ(Project::NextFreeSlotNumber(scenes), expected);
  }
}

TEST_F(SceneCommandsTest, NewScenesGetAPatternPerDeckWithFreshSequences) {
  data::GetTypedValue<bool>(*GetInstrumentDeck(*GetDeckChannel(*graph, 2)), "PlayInKey")->Set(false, nullptr);
  const std::size_t before = project->GetNoteSequences().size();
  ASSERT_EQ(SendToProject("AddScene"), kSuccess);
  EXPECT_EQ(Names(), std::vector<std::string>{"Scene 2"});
  EXPECT_EQ(project->GetNoteSequences().size(), before + 5) << "sample: two; drums, instrument, plug-in: one each";

  const std::vector<Pattern*> patterns = GetScene(*project, 0)->GetPatterns();
  ASSERT_EQ(patterns.size(), 4u);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    SCOPED_TRACE(i);
    const DeckChannel& channel = *GetDeckChannel(*graph, static_cast<int>(i));
    EXPECT_EQ(patterns[i]->DeckChannelId().Get().value, channel.GetId());
    EXPECT_EQ(patterns[i]->ActiveNoteSequenceId().Get(), patterns[i]->PrimaryNoteSequenceId().Get());
    EXPECT_EQ(BoundIds(*patterns[i]), Ids{patterns[i]->PrimaryNoteSequenceId().Get()});
    EXPECT_EQ(GetSequenceBinding(*patterns[i], 0)->TargetId().Get().value, GetDeckSoundSource(channel)->GetId());
    EXPECT_EQ(patterns[i]->SecondaryNoteSequenceId().Get() != data::Id{}, i == 0) << "only a sample deck has two";
  }
  const NoteSequence& samplePads = *Sequence(patterns[0]->PrimaryNoteSequenceId().Get());
  const NoteSequence& sampleKeys = *Sequence(patterns[0]->SecondaryNoteSequenceId().Get());
  EXPECT_FALSE(samplePads.Transposable().Get());
  EXPECT_TRUE(sampleKeys.Transposable().Get());
  EXPECT_FALSE(Sequence(patterns[1]->PrimaryNoteSequenceId().Get())->Transposable().Get());
  EXPECT_EQ(Sequence(patterns[2]->PrimaryNoteSequenceId().Get())->ScaleType().Get(),
            musical_theory::Scale::Type::CHROMATIC)
      << "an instrument that does not play in key";
  EXPECT_EQ(Sequence(patterns[3]->PrimaryNoteSequenceId().Get())->ScaleType().Get(),
            musical_theory::Scale::Type::AEOLIAN)
      << "the project's scale";
}

TEST_F(SceneCommandsTest, NewPatternsBindIdleCurvesAndTheKeyboardSequence) {
  AddScene(-1, "");
  CurveSequence* curve = project->AddParameterCurveSequence(*PatternOf(0, 0), "channelStrip.level.Gain", true, nullptr);
  const data::Id idle = project->FindIdleCurveSequence(curve->TargetParameterId().Get())->GetId();
  // An idle curve whose parameter is gone is skipped with an ERROR.
  auto* orphan = AppendChild(*project, std::make_unique<CurveSequence>());
  orphan->Idle().Set(true, nullptr);
  orphan->TargetParameterId().Set(999999, nullptr);
  data::GetTypedValue<std::int32_t>(*GetSourceDeck(*GetDeckChannel(*graph, 0), 0), "KeyboardModePadIndex")
      ->Set(2, nullptr);

  LogCapture log;
  ASSERT_EQ(SendToProject("AddScene"), kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "The curve sequence target parameter data value does not exist."));
  const Pattern& sample = *PatternOf(1, 0);
  EXPECT_EQ(sample.ActiveNoteSequenceId().Get(), sample.SecondaryNoteSequenceId().Get()) << "keyboard mode is on";
  EXPECT_EQ(BoundIds(sample), (Ids{sample.SecondaryNoteSequenceId().Get(), idle}));
  EXPECT_EQ(GetSequenceBinding(sample, 1)->TargetId().Get().value,
            GetLevel(*GetChannelStrip(*GetDeckChannel(*graph, 0), 0))->GetId());
  EXPECT_EQ(BoundIds(*PatternOf(1, 1)).size(), 1u) << "another deck's idle curves are not bound";
}

TEST_F(SceneCommandsTest, DuplicateSceneCopiesSequencesAndSharesIdleCurves) {
  Scene* intro = AddScene(-1, "Intro");
  AddScene(-1, "");
  Sequence(PatternOf(0, 1)->PrimaryNoteSequenceId().Get())->AddNote(0, 36, 0.0, 240.0, 100, nullptr);
  const CurveSequence* curve =
      project->AddParameterCurveSequence(*PatternOf(0, 0), "channelStrip.level.Gain", true, nullptr);
  const data::Id idle = project->FindIdleCurveSequence(curve->TargetParameterId().Get())->GetId();
  const std::string id = R"({"id":)" + std::to_string(intro->GetId());
  for (const auto& [parameters, text] : std::vector<std::pair<std::string, std::string>>{
           {"{}", "Duplicate scene command will always specify the id of scene to duplicate."},
           {id + R"(,"slot_number":1})",
            "Failed to duplicate scene: a scene with the specified slot number already exists."},
           {R"({"id":)" + std::to_string(project->GetId()) + "}",
            "Didn't find scene to duplicate with the specified id."},
       }) {
    const std::string before = Image();
    EXPECT_EQ(SendToProject("DuplicateScene", parameters), Refused(text)) << parameters;
    EXPECT_TRUE(SameImage(before));
  }

  // Copies arrive with their batch counters raised.
  std::vector<std::int32_t> batchesAtInsertion;
  const auto watch = project->AddChildInsertedCallback(
      [&](data::DataGroup& child, unsigned) {
        if (auto* copy = dynamic_cast<CurveSequence*>(&child))
          batchesAtInsertion.push_back(copy->KeyFramesBatchCount().Get().value);
        if (auto* copy = dynamic_cast<NoteSequence*>(&child))
          batchesAtInsertion.push_back(copy->NotesBatchCount().Get().value);
      },
      nullptr);
  batchesAtInsertion.clear();
  const std::string before = Image();
  const std::size_t steps = UndoSteps();
  ASSERT_EQ(SendToProject("DuplicateScene", id + "}"), kSuccess);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(batchesAtInsertion, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 1})) << "five note sequences, one curve";
  EXPECT_EQ(Names(), (std::vector<std::string>{"Intro", "Scene 2", "Scene 3"}));
  EXPECT_EQ(SlotNumbers(), (std::vector<std::int32_t>{0, 1, 2}));
  Scene* copy = GetScene(*project, 2);
  EXPECT_EQ(SelectedScene().value, copy->GetId());

  const Pattern& original = *PatternOf(0, 0);
  const Pattern& copied = *PatternOf(2, 0);
  EXPECT_NE(copied.PrimaryNoteSequenceId().Get(), original.PrimaryNoteSequenceId().Get());
  EXPECT_NE(copied.SecondaryNoteSequenceId().Get(), original.SecondaryNoteSequenceId().Get());
  const Ids copiedBindings = BoundIds(copied);
  ASSERT_EQ(copiedBindings.size(), 2u);
  EXPECT_EQ(copiedBindings[0], copied.ActiveNoteSequenceId().Get().value);
  EXPECT_NE(copiedBindings[1], curve->GetId()) << "a curve of its own";
  const auto* copiedCurve = dynamic_cast<CurveSequence*>(registry.Find(copiedBindings[1]));
  ASSERT_NE(copiedCurve, nullptr);
  EXPECT_EQ(GetKeyFrames(*copiedCurve).at(0)->Value().Get(), GetKeyFrames(*curve).at(0)->Value().Get());
  EXPECT_EQ(copiedCurve->KeyFramesBatchCount().Get().value, 0);
  EXPECT_EQ(BoundIds(*PatternOf(2, 0)), (Ids{copied.ActiveNoteSequenceId().Get(), copiedBindings[1]}));
  EXPECT_EQ(BoundIds(*PatternOf(1, 0)).at(1), idle.value) << "the scene not copied keeps the shared idle curve";
  EXPECT_EQ(Sequence(PatternOf(2, 1)->PrimaryNoteSequenceId().Get())->GetNotes().size(), 1u);

  Undo();
  data::GetTypedValue<data::Id>(*project, "SelectedSceneId")->Set(data::Id{}, nullptr);  // view state: not undone
  EXPECT_TRUE(SameImage(before));
}

TEST_F(SceneCommandsTest, DuplicatingKeepsSharedIdleCurvesAndNamesCopies) {
  AddScene(-1, "Verse");
  AddScene(-1, "Other");
  project->AddParameterCurveSequence(*PatternOf(1, 0), "channelStrip.level.Gain", true, nullptr);
  const data::Id idle = IdleCurves().at(0)->GetId();
  ASSERT_EQ(SendToProject("DuplicateScene",
                          R"({"id":)" + std::to_string(GetScene(*project, 0)->GetId()) + R"(,"slot_number":-3})"),
            kSuccess);
  EXPECT_EQ(Names().back(), "Verse 2");
  EXPECT_EQ(SlotNumbers().back(), 2) << "a negative slot asks for a free one";
  EXPECT_EQ(BoundIds(*PatternOf(2, 0)).at(1), idle.value) << "an idle curve is shared, not copied";
  EXPECT_EQ(IdleCurves().size(), 1u);
}

TEST_F(SceneCommandsTest, RemoveSceneRemovesItsSequencesButNeverTheLastScene) {
  AddScene(-1, "");
  for (const auto& [parameters, text] : std::vector<std::pair<std::string, std::string>>{
           {"{}", "Remove scene command will always specify the index or slot_number of the scene to delete."},
           {R"({"slot_number":-1})", "Cannot remove a scene with a negative slot number"},
       }) {
    EXPECT_EQ(SendToProject("RemoveScene", parameters), Refused(text)) << parameters;
  }
  EXPECT_EQ(SendToProject("RemoveScene", R"({"index":0})"), kSuccess);
  EXPECT_EQ(project->GetScenes().size(), 1u) << "the last scene stays";

  AddScene(-1, "");
  for (const char* parameters : {R"({"index":2})", R"({"index":-1})", R"({"slot_number":7})"}) {
    EXPECT_EQ(SendToProject("RemoveScene", parameters), Refused("Failed to remove a scene because it didn't exist."))
        << parameters;
  }
  project->AddParameterCurveSequence(*PatternOf(1, 0), "channelStrip.level.Gain", true, nullptr);
  project->AddPitchBendCurveSequence(*PatternOf(1, 1), nullptr);
  const std::size_t notes = project->GetNoteSequences().size();
  const std::string before = Image();
  const std::size_t steps = UndoSteps();
  ASSERT_EQ(SendToProject("RemoveScene", R"({"slot_number":1})"), kSuccess);
  EXPECT_EQ(UndoSteps(), steps + 1) << "the removals of the sequences belong to the same step";
  EXPECT_EQ(registry.GetActionList()->GetActionTitle(UndoSteps()), "id-command-scene-remove");
  EXPECT_EQ(project->GetScenes().size(), 1u);
  EXPECT_EQ(project->GetNoteSequences().size(), notes - 5) << "both of the sample deck's sequences go";
  EXPECT_TRUE(Curves().empty()) << "the curves and, with the last one, the idle curve";

  Undo();
  EXPECT_TRUE(SameImage(before));
}

}  // namespace
}  // namespace velmor::tidewheel::model
