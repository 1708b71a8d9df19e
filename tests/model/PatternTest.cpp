#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupCommand.h"
#include "ModelTestSupport.h"
#include "model/CurveSequence.h"
#include "model/Navigation.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/SequenceBinding.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;
using Ids = std::vector<std::int32_t>;

// Stands in for a note or curve sequence: events of any kind and the counter under which
// the sequence batches changes of its events.
class StandInSequence : public data::DataGroup {
 public:
  StandInSequence(const char* key, const char* counterName)
      : DataGroup(key, "stand-in sequence", data::ALLOW_ANY_CHILDREN),
        counter_(AddValue(counterName, data::BatchCount{}, "batch", false, true)) {}
  data::DataValue<data::BatchCount>& Counter() const { return *counter_; }

 private:
  data::DataValue<data::BatchCount>* counter_;
};

class PatternFixture : public testing::ModelFixture {
 protected:
  PatternFixture() : serialization(true, true, factory, nullptr) {
    // Undo puts removed events back through the tree's serialiser and factory.
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    registry.EnableUndo();
    project = AppendChild(*application, std::make_unique<Project>());
    scene = AppendChild(*project, std::make_unique<Scene>());
    pattern = AppendChild(*scene, std::make_unique<Pattern>());
  }

  // A sequence of the project with three events; the identifiers of the events.
  Ids AddSequence(const char* key, const char* counterName) {
    sequence = AppendChild(*project, std::make_unique<StandInSequence>(key, counterName));
    Ids events;
    for (int i = 0; i < 3; ++i) {
      events.push_back(
          sequence->AddChild(std::make_unique<data::DataGroup>("event", "e", data::ALLOW_NO_CHILDREN))->GetId());
    }
    return events;
  }

  SequenceBinding* Bind(data::Id sequenceId, Ids selected) {
    auto* binding = AppendChild(*pattern, std::make_unique<SequenceBinding>());
    binding->SequenceId().Set(sequenceId, nullptr);
    binding->SelectedEvents().Set(std::move(selected), nullptr);
    return binding;
  }

  Answer RemoveSelected(const std::string& parameters) {
    return Send("application.project.scene[0].pattern[0].sequenceBinding[0]", "RemoveSelectedEvents", parameters);
  }

  Ids EventIds() const {
    Ids ids;
    for (const data::DataGroup* event : sequence->GetChildren("event")) ids.push_back(event->GetId());
    return ids;
  }

  // The tree goes before the factory and serialiser it refers to.
  ~PatternFixture() override { core.reset(); }

  data::DataGroupFactory factory;
  data::DataGroupSerializationJSON serialization;
  Project* project = nullptr;
  Scene* scene = nullptr;
  Pattern* pattern = nullptr;
  StandInSequence* sequence = nullptr;
};

TEST_F(PatternFixture, GroupsHoldTheirDefaults) {
  EXPECT_STREQ(pattern->GetDescription(), "Pattern group");
  testing::ExpectValues(
      *pattern, {
                    {"ActiveNoteSequenceId", "-1", "ID of the currently active note sequence.", false, true},
                    {"PrimaryNoteSequenceId", "-1", "ID of the primary note sequence.", false, true},
                    {"SecondaryNoteSequenceId", "-1", "ID of the secondary note sequence, if one exists.", false, true},
                    {"DeckChannelId", "-1", "ID of the deck channel associated with this pattern.", false, true},
                    {"AudioCache", "", "The cache identifier for this pattern", true, true},
                });
  const SequenceBinding binding;
  EXPECT_STREQ(binding.GetDescription(), "Sequence Binding group");
  testing::ExpectValues(binding,
                        {
                            {"SequenceId", "-1", "Sequence data group ID."},
                            {"TargetId", "-1", "Audio node data group ID."},
                            {"SelectedEvents", "",
                             "The data IDs of the selected events in the sequence referenced by this sequence binding"},
                        },
                        true, true);
}

TEST_F(PatternFixture, AddSequenceBindingChecksParametersBeforeEndpoints) {
  const std::string sequenceText = "A AddSequenceBinding command will always contain a valid sequence_endpoint value";
  const std::string targetText = "A AddSequenceBinding command will always contain a valid target_endpoint value";
  const std::string endpoint = "application.project.scene[0].pattern[0]";
  for (const auto& [parameters, text] : std::vector<std::pair<std::string, std::string>>{
           {R"({"target_endpoint":"application.project"})", sequenceText},
           {R"({"sequence_endpoint":"nowhere"})", targetText},
           {R"({"sequence_endpoint":1,"target_endpoint":"application.project"})", sequenceText},
           {R"({"sequence_endpoint":"nowhere","target_endpoint":"application.project"})",
            "The sequence endpoint specified is not valid"},
           {R"({"sequence_endpoint":"application.project.scene[0]","target_endpoint":"nowhere"})",
            "The target endpoint specified is not valid"}}) {
    const LogCapture log;
    EXPECT_EQ(Send(endpoint, "AddSequenceBinding", parameters), (Answer{"INVALID_COMMAND", text})) << parameters;
  }
  EXPECT_TRUE(GetSequenceBindings(*pattern).empty());

  Pattern loose;
  const LogCapture log;
  EXPECT_EQ(
      testing::SendToGroup(loose, "AddSequenceBinding", R"({"sequence_endpoint":"a","target_endpoint":"b"})", caller)
          .error,
      "The data registry is not set");
}

TEST_F(PatternFixture, BindingsAreAddedByEndpointAndRemovedByIndex) {
  const std::string endpoint = "application.project.scene[0].pattern[0]";
  EXPECT_EQ(Send(endpoint, "AddSequenceBinding",
                 R"({"sequence_endpoint":"application.project.scene[0]","target_endpoint":"application.project"})"),
            kSuccess);
  EXPECT_EQ(Send(endpoint, "AddSequenceBinding",
                 R"({"sequence_endpoint":"application.project","target_endpoint":"application.project.scene[0]"})"),
            kSuccess);
  const auto bindings = GetSequenceBindings(*pattern);
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0]->SequenceId().Get().value, scene->GetId());
  EXPECT_EQ(bindings[0]->TargetId().Get().value, project->GetId());
  EXPECT_EQ(bindings[1]->SequenceId().Get().value, project->GetId());

  EXPECT_EQ(Send(endpoint, "RemoveSequenceBinding", R"({"index":5})"), kSuccess);
  EXPECT_EQ(GetSequenceBindings(*pattern).size(), 2u);
  {
    const LogCapture log;
    EXPECT_EQ(Send(endpoint, "RemoveSequenceBinding", R"({"index":"0"})"),
              (Answer{"INVALID_COMMAND",
                      "Remove sequence binding command will always specify the index of sequence binding to delete."}));
  }
  EXPECT_EQ(Send(endpoint, "RemoveSequenceBinding", R"({"index":0})"), kSuccess);
  EXPECT_EQ(GetSequenceBindings(*pattern), std::vector<SequenceBinding*>{bindings[1]});
}

TEST_F(PatternFixture, RemoveSelectedEventsEmptiesTheSelectionInsideOneBatch) {
  for (const auto& [key, counterName] :
       {std::pair{"noteSequence", "NotesBatchCount"}, std::pair{"curveSequence", "KeyFramesBatchCount"}}) {
    SCOPED_TRACE(key);
    const Ids events = AddSequence(key, counterName);
    auto* binding = Bind(sequence->GetId(), {events[2], events[0], 424242});
    std::vector<std::int32_t> counts;
    auto handle = sequence->Counter().GetTypedCallbacks().Add(
        [&counts](const data::BatchCount& count) { counts.push_back(count); }, nullptr);
    int removedInBatch = 0;
    auto removed = sequence->AddChildRemovedCallback(
        [&](data::DataGroup&, unsigned) { removedInBatch += sequence->Counter().Get() > 0 ? 1 : 0; }, nullptr);

    EXPECT_EQ(RemoveSelected(R"({"start_action":false})"), kSuccess);
    EXPECT_EQ(EventIds(), Ids{events[1]});
    EXPECT_EQ(removedInBatch, 2);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(binding->SelectedEvents().Get().empty());

    removed.reset();
    handle.reset();
    pattern->RemoveChild(binding, nullptr);
    project->RemoveChild(sequence, nullptr);
  }
}

TEST_F(PatternFixture, RemoveSelectedEventsUndoesAsOneTitledEntry) {
  const Ids events = AddSequence("noteSequence", "NotesBatchCount");
  auto* binding = Bind(sequence->GetId(), {events[1]});
  {
    const LogCapture log;
    EXPECT_EQ(RemoveSelected(R"({"start_action":true})"),
              (Answer{"INVALID_COMMAND", "RemoveSelectedEvents command will always specify an action title."}));
    EXPECT_EQ(RemoveSelected(R"({"action_title":"x"})"),
              (Answer{"INVALID_COMMAND",
                      "RemoveSelectedEvents command will always specify whether or not to start an action."}));
  }
  EXPECT_EQ(binding->SelectedEvents().Get(), Ids{events[1]}) << "a refused command changes nothing";

  data::ActionList& undo = *registry.GetActionList();
  const std::size_t before = undo.GetHistorySize();
  EXPECT_EQ(RemoveSelected(R"({"start_action":true,"action_title":"id-view-remove-notes"})"), kSuccess);
  EXPECT_EQ(EventIds(), (Ids{events[0], events[2]}));
  ASSERT_EQ(undo.GetHistorySize(), before + 1);
  EXPECT_EQ(undo.GetActionTitle(undo.GetHistorySize()), "id-view-remove-notes");
  undo.Undo();
  EXPECT_EQ(EventIds(), events);
  EXPECT_EQ(binding->SelectedEvents().Get(), Ids{events[1]});
  undo.Redo();
  EXPECT_EQ(EventIds(), (Ids{events[0], events[2]}));
  EXPECT_TRUE(binding->SelectedEvents().Get().empty());
}

TEST_F(PatternFixture, RemoveSelectedEventsWithoutASequence) {
  auto* unbound = Bind(data::Id{}, {5, 6});
  EXPECT_EQ(RemoveSelected(R"({"start_action":false})"), kSuccess);
  EXPECT_EQ(unbound->SelectedEvents().Get(), (Ids{5, 6})) << "an unbound binding changes nothing";
  pattern->RemoveChild(unbound, nullptr);

  auto* dangling = Bind(987654, {5, 6});
  EXPECT_EQ(RemoveSelected(R"({"start_action":false})"), kSuccess);
  EXPECT_TRUE(dangling->SelectedEvents().Get().empty()) << "a binding of a gone sequence only clears its selection";
}

// A note sequence of the project with notes of (start, duration), bound by the pattern's first
// binding with all of them selected, in a scene of the given length.
class DuplicateFixture : public PatternFixture {
 protected:
  SequenceBinding* BindNotes(double sceneLength, const std::vector<std::pair<double, double>>& notes) {
    scene->Length().Set(sceneLength, nullptr);
    notes_ = AppendChild(*project, std::make_unique<NoteSequence>());
    Ids selected;
    for (const auto& [start, duration] : notes) {
      selected.push_back(static_cast<std::int32_t>(notes_->AddNote(0, 60, start, duration, 100, nullptr)));
    }
    return Bind(notes_->GetId(), selected);
  }

  std::vector<std::pair<double, double>> Notes() const {
    std::vector<std::pair<double, double>> notes;
    for (const Note* note : notes_->GetNotes()) notes.emplace_back(note->Start().Get(), note->Duration().Get());
    return notes;
  }

  Answer Duplicate(const std::string& parameters = "{}") {
    return Send("application.project.scene[0].pattern[0].sequenceBinding[0]", "DuplicateSelectedEvents", parameters);
  }

  NoteSequence* notes_ = nullptr;
};

TEST_F(DuplicateFixture, CopiesOneSpanLaterAndSelectsTheCopies) {
  auto* binding = BindNotes(3840, {{0, 480}, {960, 480}});
  EXPECT_EQ(Duplicate(), kSuccess);
  EXPECT_EQ(Notes(), (std::vector<std::pair<double, double>>{{0, 480}, {960, 480}, {1440, 480}, {2400, 480}}));
  const auto all = notes_->GetNotes();
  EXPECT_EQ(binding->SelectedEvents().Get(), (Ids{all[2]->GetId(), all[3]->GetId()}));

  // A given range sets the offset; a copy is cut at the scene's end.
  EXPECT_EQ(Duplicate(R"({"range_start":0,"range_end":1200})"), kSuccess);
  EXPECT_EQ(Notes().back(), (std::pair<double, double>{3600, 240}));
}

TEST_F(DuplicateFixture, NothingPastTheSceneAndRangesComeInPairs) {
  auto* binding = BindNotes(3840, {{0, 960}, {2880, 960}});
  const Ids selected = binding->SelectedEvents().Get();
  EXPECT_EQ(Duplicate(), kSuccess);
  EXPECT_EQ(Notes().size(), 2u);
  EXPECT_EQ(binding->SelectedEvents().Get(), selected) << "nothing added: the selection stays";
  const LogCapture log;
  EXPECT_EQ(Duplicate(R"({"range_start":0})"),
            (Answer{"INVALID_COMMAND",
                    "Either both range_start and range_end must be specified or neither must be specified."}));
}

TEST_F(DuplicateFixture, ParameterCurveBindingsAndNoteSequenceCopies) {
  const data::Id valueId{4242};
  const auto curve = [&](CurveSequence::CurveType type) {
    auto* sequence = AppendChild(*project, std::make_unique<CurveSequence>());
    sequence->Type().Set(type, nullptr);
    sequence->TargetParameterId().Set(valueId, nullptr);
    return Bind(sequence->GetId(), {});
  };
  Bind(data::Id{}, {});
  curve(CurveSequence::CurveType::ControlChange);
  curve(CurveSequence::CurveType::PitchBend);
  auto* parameter = curve(CurveSequence::CurveType::Parameter);
  EXPECT_EQ(pattern->FindParameterCurveBinding(valueId), parameter);
  EXPECT_EQ(pattern->FindParameterCurveBinding(data::Id{7}), nullptr);

  BindNotes(3840, {{0, 480}});
  auto* copy = AppendChild(*project, std::make_unique<NoteSequence>());
  CopyNoteSequenceContents(*pattern, notes_->GetId(), copy->GetId(), &caller);
  ASSERT_EQ(copy->GetNotes().size(), 1u);
  EXPECT_EQ(copy->GetNotes()[0]->Duration().Get(), 480);

  const LogCapture log;
  CopyNoteSequenceContents(*pattern, notes_->GetId(), data::Id{}, &caller);
  CopyNoteSequenceContents(*pattern, data::Id{}, data::Id{}, &caller);
  EXPECT_EQ(log.Messages(logging::channel::Data),
            std::vector<std::string>{"Cannot copy the note sequence into pattern (id = " +
                                     std::to_string(pattern->GetId()) + ")"});
}

}  // namespace
}  // namespace velmor::tidewheel::model
