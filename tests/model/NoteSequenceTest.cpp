#include <gtest/gtest.h>

#include <tuple>

#include "ModelTestSupport.h"
#include "model/GroupTypes.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/TempoMapText.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

using musical_theory::Scale;
using testing::Answer;
using testing::HandleOwner;
using testing::kSuccess;
using Handle = std::unique_ptr<data::CallbackHandleBase>;
// Channel, number, start, duration, velocity.
using NoteTuple = std::tuple<std::uint32_t, std::int32_t, double, double, std::uint32_t>;
using Notes = std::vector<NoteTuple>;

Answer Invalid(const std::string& text) { return Answer{"INVALID_COMMAND", text}; }

// A note sequence under a stand-in project of the application, with undo enabled.
class NoteSequenceFixture : public testing::ModelFixture {
 protected:
  NoteSequenceFixture() : serialization(true, true, factory, nullptr) {
    RegisterGroupTypes(factory);
    // Undo records insertions and removals as serialised children.
    core->SetSerializer(&serialization);
    core->SetFactory(&factory);
    project =
        application->AddChild(std::make_unique<data::DataGroup>("project", "test project", data::ALLOW_ANY_CHILDREN));
    sequence = static_cast<NoteSequence*>(project->AddChild(std::make_unique<NoteSequence>()));
    registry.EnableUndo();
    actions = registry.GetActionList();
  }

  Answer SendToSequence(const std::string& name, const std::string& parameters = "{}") {
    return Send("application.project.noteSequence[0]", name, parameters);
  }
  // The same through the registry, addressed by identifier; whether the registry ran it.
  bool SendById(const std::string& name, const std::string& parameters) {
    return registry.ProcessCommand(
        data::DataCommand(R"({"object_type":"noteSequence","id":)" + std::to_string(sequence->GetId()) +
                          R"(,"name":")" + name + R"(","parameters":)" + parameters + "}"),
        caller);
  }
  Notes NotesOf(const NoteSequence& of) const {
    Notes notes;
    for (const Note* note : of.GetNotes()) {
      notes.emplace_back(note->Channel().Get(), note->Number().Get(), note->Start().Get(), note->Duration().Get(),
                         note->Velocity().Get());
    }
    return notes;
  }
  Notes CurrentNotes() const { return NotesOf(*sequence); }
  void Add(std::int32_t channel, std::int32_t number, double start, double duration) {
    sequence->AddNote(channel, number, start, duration, 100, nullptr);
  }
  // Appends a note as it is, without making room for it.
  void Put(std::int32_t channel, std::int32_t number, double start, double duration) {
    sequence->AddChild(MakeNote(channel, number, start, duration, 100));
  }
  // Every value the batch counter takes from now on.
  Handle RecordBatchCounts(std::vector<std::int32_t>& counts) {
    return sequence->NotesBatchCount().GetTypedCallbacks().Add(
        [&counts](const data::BatchCount& count) { counts.push_back(count.value); }, nullptr);
  }

  ~NoteSequenceFixture() override { core.reset(); }

  data::DataGroupFactory factory;
  data::DataGroupSerializationJSON serialization;
  data::DataGroup* project = nullptr;
  NoteSequence* sequence = nullptr;
  data::ActionList* actions = nullptr;
};

struct FlaggedValue {
  std::string name;
  std::string defaultText;
  std::string description;
  bool noUndo;
  bool transient;
};

void ExpectFlaggedValues(const data::DataGroup& group, const std::vector<FlaggedValue>& expected) {
  const auto& values = group.GetValues();
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(values[i]->GetName(), expected[i].name);
    EXPECT_EQ(values[i]->ToString(), expected[i].defaultText);
    EXPECT_STREQ(values[i]->GetDescription(), expected[i].description.c_str());
    EXPECT_EQ(values[i]->IsExcludedFromUndo(), expected[i].noUndo);
    EXPECT_EQ(values[i]->IsFullSerialisationOnly(), expected[i].transient);
  }
}

TEST(NoteGroupsTest, ValuesInDeclarationOrderAndFactoryKeys) {
  const Note note;
  EXPECT_STREQ(note.GetDescription(), "Note group");
  const std::string zero = "0.0000000000";
  ExpectFlaggedValues(
      note,
      {{"Channel", "0", "Channel of the note.", false, false},
       {"Duration", zero, "Duration of the note in ticks or seconds. It must be the same timebase as the Start value.",
        false, false},
       {"Number", "0", "The note number", false, false},
       {"Start", zero,
        "Start of the note in ticks or seconds. It must be the same timebase as the sequence to which it belongs.",
        false, false},
       {"Velocity", "0", "Velocity of the note.", false, false}});
  const NoteSequence sequence;
  EXPECT_STREQ(sequence.GetDescription(), "NoteSequence group");
  ExpectFlaggedValues(
      sequence,
      {{"Name", "Default", "Name of this sequence", false, true},
       {"TimeBase", "1", "The time base used for the sequence", true, true},
       {"Transposable", "1", "Whether this sequence is transposable.", false, true},
       {"ScaleRootNote", "0", "The root note of the scale that this note sequence was written in.", false, true},
       {"ScaleType", "2", "The scale type .", false, true},
       {"NotesBatchCount", "0", "The number of batch updates that are currently active.", false, true}});
  EXPECT_TRUE(sequence.IsChildAllowed(Note()));

  data::DataGroupFactory factory;
  RegisterGroupTypes(factory);
  EXPECT_NE(dynamic_cast<Note*>(factory.Create("note").get()), nullptr);
  EXPECT_NE(dynamic_cast<NoteSequence*>(factory.Create("noteSequence").get()), nullptr);
}

TEST_F(NoteSequenceFixture, AddNoteSnapsToWholeTicksOnlyInTheTickTimeBase) {
  sequence->AddNote(2, 60, 10.4, 5.3, 90, nullptr);
  sequence->AddNote(2, 61, 2.5, 1.0, 90, nullptr);
  sequence->AddNote(2, 62, -2.5, 1.0, 90, nullptr);
  EXPECT_EQ(CurrentNotes(), (Notes{{2, 60, 10.0, 6.0, 90}, {2, 61, 3.0, 1.0, 90}, {2, 62, -3.0, 2.0, 90}}));
  sequence->RemoveAllNotes();
  sequence->TimeBase().Set(audio::EventTimeBase::SECONDS, nullptr);
  sequence->AddNote(0, 60, 10.4, 5.3, 90, nullptr);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 60, 10.4, 5.3, 90}}));
}

TEST_F(NoteSequenceFixture, AddNoteMakesRoomOnlyInItsOwnRowAndTellsOthers) {
  Put(0, 60, 0, 500);   // reaches into the new note: ends at its start
  Put(0, 60, 200, 50);  // starts inside: removed
  Put(0, 60, 400, 10);  // starts at the new note's end: stays
  Put(1, 60, 200, 50);  // another channel
  Put(0, 61, 200, 50);  // another number
  int heard = 0;
  int heardByCaller = 0;
  const Handle other = sequence->NoteAddedCallbacks.Add([&heard] { ++heard; }, nullptr);
  const Handle own = sequence->NoteAddedCallbacks.Add([&heardByCaller] { ++heardByCaller; }, &caller);
  const std::uint32_t id = sequence->AddNote(0, 60, 100, 300, 100, &caller);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 60, 0, 100, 100},
                                   {0, 60, 400, 10, 100},
                                   {1, 60, 200, 50, 100},
                                   {0, 61, 200, 50, 100},
                                   {0, 60, 100, 300, 100}}));
  EXPECT_EQ(static_cast<std::uint32_t>(sequence->GetNotes().back()->GetId()), id);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(heardByCaller, 0);
}

TEST_F(NoteSequenceFixture, CommandsRefuseIncompleteOrMistypedParameters) {
  Add(0, 60, 0, 100);
  const std::size_t history = actions->GetHistorySize();
  const struct {
    std::string command;
    std::string parameters;
    Answer answer;
  } cases[] = {
      {"AddNote", R"({"channel":0,"note_number":60,"start":0})",
       Invalid("Add note command will always specify the channel, note number, start and duration of the note.")},
      {"AddNote", R"({"channel":"0","note_number":60,"start":0,"duration":10})",
       Invalid("Add note command will always specify the channel, note number, start and duration of the note.")},
      {"RemoveNote", R"({"channel":0,"start":0})",
       Invalid("Remove note command will always specify either the note id or the note number and start of the note "
               "to delete.")},
      {"RemoveNote", R"({"id":999999})", Invalid("Failed to remove the note because it didn't exist")},
      {"RemoveNote", R"({"channel":0,"note_number":60,"start":1})",
       Invalid("Failed to remove the note because it didn't exist")},
      {"ClearChannel", R"({"channel":0.5})", Invalid("Clear channel will always have a specified channel.")},
      {"FillIn", R"({"channel":0,"note_number":60,"note_spacing":0.25})",
       Invalid("Fill In command will always have a channel, note number, note_spacing and fill_limit parameters.")},
      {"FillIn", R"({"channel":0,"note_number":60,"note_spacing":0,"fill_limit":3840})",
       Invalid("Fill In command needs a finite note_spacing above 0.")},
      {"FillIn", R"({"channel":0,"note_number":60,"note_spacing":-0.25,"fill_limit":3840})",
       Invalid("Fill In command needs a finite note_spacing above 0.")},
      {"FillIn", R"({"channel":0,"note_number":60,"note_spacing":0.25,"fill_limit":1e9})",
       Invalid("Fill In command would add more than 4096 notes.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendToSequence(c.command, c.parameters), c.answer) << c.command << " " << c.parameters;
  }
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 60, 0, 100, 100}}));
  EXPECT_EQ(actions->GetHistorySize(), history);
}

TEST_F(NoteSequenceFixture, CommandsChangeNotesAsTitledUndoSteps) {
  EXPECT_EQ(SendToSequence("AddNote", R"({"channel":1,"note_number":60,"start":0,"duration":960})"), kSuccess);
  EXPECT_EQ(SendToSequence("AddNote", R"({"channel":1,"note_number":62,"start":960,"duration":960,"velocity":70})"),
            kSuccess);
  EXPECT_EQ(SendToSequence("AddNote", R"({"channel":2,"note_number":64,"start":0,"duration":960,"velocity":-1})"),
            kSuccess);
  EXPECT_EQ(CurrentNotes(), (Notes{{1, 60, 0, 960, 100}, {1, 62, 960, 960, 70}, {2, 64, 0, 960, 100}}));

  const auto firstId = sequence->GetNotes()[0]->GetId();
  EXPECT_TRUE(SendById("RemoveNote", R"({"id":)" + std::to_string(firstId) + "}"));
  EXPECT_EQ(SendToSequence("RemoveNote", R"({"channel":1,"note_number":62,"start":960})"), kSuccess);
  EXPECT_EQ(SendToSequence("ClearChannel", R"({"channel":2})"), kSuccess);
  EXPECT_TRUE(CurrentNotes().empty());
  EXPECT_EQ(SendToSequence("FillIn", R"({"channel":0,"note_number":36,"note_spacing":0.5,"fill_limit":3840})"),
            kSuccess);
  EXPECT_EQ(SendToSequence("ClearNotes"), kSuccess);

  const std::vector<std::string> titles = {
      "id-command-note-add",    "id-command-note-add",  "id-command-note-add", "id-command-note-remove",
      "id-command-note-remove", "id-command-clear-row", "id-command-fill-in",  "ClearNotes"};
  ASSERT_EQ(actions->GetHistorySize(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(actions->GetActionTitle(i + 1), titles[i]);

  actions->Undo();
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 36, 0, 1920, 100}}));
  for (int i = 0; i < 4; ++i) actions->Undo();
  EXPECT_EQ(CurrentNotes(), (Notes{{1, 60, 0, 960, 100}, {1, 62, 960, 960, 70}, {2, 64, 0, 960, 100}}));
  actions->Redo();
  EXPECT_EQ(CurrentNotes(), (Notes{{1, 62, 960, 960, 70}, {2, 64, 0, 960, 100}}));
}

TEST_F(NoteSequenceFixture, FillInSpacesNotesStrictlyBelowTheLimitInOneBatch) {
  std::vector<std::int32_t> counts;
  const Handle batch = RecordBatchCounts(counts);
  EXPECT_EQ(SendToSequence("FillIn", R"({"channel":0,"note_number":36,"note_spacing":0.25,"fill_limit":3840})"),
            kSuccess);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 36, 0, 960, 100}, {0, 36, 960, 960, 100}, {0, 36, 1920, 960, 100}}));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 0}));

  EXPECT_EQ(SendToSequence("FillIn", R"({"channel":0,"note_number":36,"note_spacing":0.25,"fill_limit":3840,)"
                                     R"("velocity":50,"insert_steps":true})"),
            kSuccess);
  EXPECT_EQ(CurrentNotes(),
            (Notes{{0, 36, 0, 80, 50}, {0, 36, 960, 80, 50}, {0, 36, 1920, 80, 50}, {0, 36, 2880, 80, 50}}));

  EXPECT_EQ(SendToSequence("FillIn", R"({"channel":1,"note_number":36,"note_spacing":1,"fill_limit":3840})"), kSuccess);
  EXPECT_EQ(CurrentNotes().size(), 4u);
}

TEST_F(NoteSequenceFixture, CallbackDestroyingTheSequenceEndsTheFill) {
  HandleOwner owner;
  owner.Keep(sequence->NoteAddedCallbacks.Add(&owner, [this] { project->RemoveChild(sequence, nullptr); }));
  EXPECT_EQ(SendToSequence("FillIn", R"({"channel":0,"note_number":36,"note_spacing":0.25,"fill_limit":3840})"),
            kSuccess);
  EXPECT_TRUE(project->GetChildren("noteSequence").empty());
}

TEST_F(NoteSequenceFixture, RepeatNotesFillsTheNewLengthWhenTheNotesFitTheOldOne) {
  Add(0, 36, 0, 960);
  sequence->RepeatNotes(3840, 8000);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 36, 0, 960, 100}, {0, 36, 3840, 960, 100}, {0, 36, 7680, 320, 100}}));

  sequence->RemoveAllNotes();
  Add(0, 36, 3000, 960);  // ends after the old length
  Add(0, 38, 0, 100);
  sequence->RepeatNotes(3840, 8000);
  EXPECT_EQ(CurrentNotes().size(), 2u);

  // Notes that end before 0 fit any old length; one that is not above 0 repeats nothing.
  sequence->RemoveAllNotes();
  Add(0, 36, -100, 100);
  for (const double from : {0.0, -3840.0}) {
    sequence->RepeatNotes(from, 8000);
    EXPECT_EQ(CurrentNotes().size(), 1u) << from;
  }
  sequence->RemoveAllNotes();
  sequence->RepeatNotes(3840, 8000);
  EXPECT_TRUE(CurrentNotes().empty());
}

TEST_F(NoteSequenceFixture, SetScaleTypeMovesNotesAroundTheRootAndDropsThoseOutOfRange) {
  sequence->ScaleType().Set(Scale::Type::IONIAN, nullptr);
  Add(0, 64, 0, 10);
  Add(0, 69, 0, 10);
  Add(0, 60, 0, 10);
  Add(0, -8, 0, 10);  // an E below note 0
  Add(0, 140, 0, 10);
  sequence->SetScaleType(Scale::Type::AEOLIAN, -20, 127, &caller);
  EXPECT_EQ(CurrentNotes(),
            (Notes{{0, 60, 0, 10, 100}, {0, 63, 0, 10, 100}, {0, 68, 0, 10, 100}, {0, -9, 0, 10, 100}}));
  EXPECT_EQ(sequence->ScaleType().Get(), Scale::Type::AEOLIAN);

  sequence->SetScaleType(Scale::Type::CHROMATIC, 0, 127, &caller);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 60, 0, 10, 100}, {0, 63, 0, 10, 100}, {0, 68, 0, 10, 100}}));
  EXPECT_EQ(sequence->ScaleType().Get(), Scale::Type::CHROMATIC);

  sequence->Transposable().Set(false, nullptr);
  sequence->SetScaleType(Scale::Type::IONIAN, 0, 127, &caller);
  EXPECT_EQ(sequence->ScaleType().Get(), Scale::Type::CHROMATIC);
  EXPECT_EQ(CurrentNotes().size(), 3u);
}

TEST_F(NoteSequenceFixture, TransposeReplacesNotesByShiftedCopies) {
  Add(0, 120, 0, 10);
  Add(0, 115, 10, 10);
  const auto originalId = sequence->GetNotes()[1]->GetId();
  std::vector<std::int32_t> counts;
  const Handle batch = RecordBatchCounts(counts);
  sequence->ScaleRootNote().Set(musical_theory::INVALID_NOTE, nullptr);
  sequence->Transpose(12, 0, 127, &caller);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 127, 10, 10, 100}}));
  EXPECT_NE(sequence->GetNotes()[0]->GetId(), originalId);
  EXPECT_EQ(registry.Find(originalId), nullptr);
  EXPECT_EQ(sequence->ScaleRootNote().Get(), musical_theory::INVALID_NOTE);
  EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 2, 1, 0}));

  sequence->ScaleRootNote().Set(static_cast<musical_theory::Note>(11), nullptr);
  sequence->Transpose(-25, 0, 127, &caller);
  EXPECT_EQ(CurrentNotes(), (Notes{{0, 102, 10, 10, 100}}));
  EXPECT_EQ(sequence->ScaleRootNote().Get(), static_cast<musical_theory::Note>(10));
}

TEST_F(NoteSequenceFixture, CopyFromTakesTimeBaseNameAndCopiesOfTheNotes) {
  NoteSequence source;
  source.Name().Set("Hats", nullptr);
  source.TimeBase().Set(audio::EventTimeBase::SECONDS, nullptr);
  source.ScaleType().Set(Scale::Type::IONIAN, nullptr);
  source.AddNote(0, 42, 0.25, 0.5, 80, nullptr);
  source.AddNote(0, 44, 1.0, 0.5, 80, nullptr);
  Add(0, 36, 0, 960);
  sequence->CopyFrom(source, &caller);
  EXPECT_EQ(CurrentNotes(), NotesOf(source));
  EXPECT_EQ(sequence->Name().Get(), "Hats");
  EXPECT_EQ(sequence->TimeBase().Get(), audio::EventTimeBase::SECONDS);
  EXPECT_EQ(sequence->ScaleType().Get(), Scale::Type::CHROMATIC);
  EXPECT_NE(sequence->GetNotes()[0]->GetId(), source.GetNotes()[0]->GetId());
}

TEST_F(NoteSequenceFixture, SavedJsonKeepsTheDeclaredValueOrder) {
  Add(3, 60, 0, 960);
  const std::string text = serialization.Serialize(*sequence);
  std::size_t previous = 0;
  for (const char* name : {"Name", "TimeBase", "Transposable", "ScaleRootNote", "ScaleType", "NotesBatchCount",
                           "Channel", "Duration", "Number", "Start", "Velocity"}) {
    const std::size_t position = text.find(std::string("\"") + name + "\"");
    ASSERT_NE(position, std::string::npos) << name;
    EXPECT_GT(position, previous) << name << " out of order in " << text;
    previous = position;
  }
  NoteSequence read;
  ASSERT_TRUE(serialization.Deserialize(read, text));
  EXPECT_EQ(NotesOf(read), CurrentNotes());
}

TEST(TempoMapTextTest, Base64LinesAroundTheStoredForm) {
  EXPECT_EQ(TempoMapToString(nullptr), "");
  EXPECT_EQ(TempoMapFromString(""), nullptr);
  EXPECT_EQ(TempoMapFromString("undefined"), nullptr);
  EXPECT_EQ(TempoMapFromString("\n=\n"), nullptr);

  const musical_theory::TempoMap single(120.0, 0.25, musical_theory::TimeSignature());
  EXPECT_EQ(TempoMapToString(&single),
            "AQAAAAEAAAAAAAAAAAAAAAAAAAAAQF4AAAAAAAA/0AAAAAAAAAEAAAABAAAAAAAAAAAAAAAA\nAAAAAAQE\n");
  const musical_theory::TempoMap two({{0.0, 0, 120.0, 0.25, 0}, {2.0, 3840, 60.0, 0.25, 0}},
                                     {{0.0, 0, musical_theory::TimeSignature(3, 4)}});
  const std::string text = TempoMapToString(&two);
  EXPECT_EQ(text[72], '\n');
  EXPECT_EQ(text.back(), '\n');
  const auto read = TempoMapFromString(text);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, two);
}

}  // namespace
}  // namespace velmor::tidewheel::model
