#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "RecordingUsageEvents.h"
#include "SongViewTestSupport.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Project.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {
namespace {

using musical_theory::Note;
using musical_theory::Scale;
using testing::Answer;
using testing::kSuccess;
using velmor::testing::LogCapture;

Answer Refused(const std::string& text) { return Answer{"INVALID_COMMAND", text}; }

class ProjectKeyFixture : public testing::SongFixture {
 protected:
  ProjectKeyFixture() {
    sequence = AddSequence(true);
    fixed = AddSequence(false);
    registry.GetActionList()->Clear();
  }

  NoteSequence* AddSequence(bool transposable) {
    auto* added = AppendChild(*project, std::make_unique<NoteSequence>());
    added->Transposable().Set(transposable, nullptr);
    added->ScaleType().Set(Scale::Type::AEOLIAN, nullptr);
    return added;
  }

  static std::vector<std::int32_t> Pitches(const NoteSequence& notes) {
    std::vector<std::int32_t> pitches;
    for (const model::Note* note : notes.GetNotes()) pitches.push_back(note->Number().Get());
    std::sort(pitches.begin(), pitches.end());
    return pitches;
  }

  Answer SetKey(const std::string& parameters) { return Send("application.project", "SetProjectKey", parameters); }

  template <typename T>
  data::DataValue<T>& Value(const char* name) {
    return *data::GetTypedValue<T>(*project, name);
  }

  NoteSequence* sequence = nullptr;
  NoteSequence* fixed = nullptr;
};

TEST_F(ProjectKeyFixture, SetProjectKeyTransposesTheShortestWayWithinTheRangeAsOneUndoStep) {
  const struct {
    std::int32_t transpose;
    const char* parameters;
    std::vector<std::int32_t> pitches;
    std::vector<std::int32_t> expected;
    Scale::Type sequenceType;
  } cases[] = {
      // A tritone goes down; a note below the range goes.
      {0, R"({"scale_root_note":6,"scale_type":1})", {3, 60}, {54}, Scale::Type::AEOLIAN},
      {0, R"({"scale_root_note":5,"scale_type":1})", {10, 125}, {15}, Scale::Type::AEOLIAN},
      // The range is [Transpose, Transpose + 127].
      {2, R"({"scale_root_note":6,"scale_type":1})", {7, 8, 60}, {2, 54}, Scale::Type::AEOLIAN},
      // The same root moves nothing but still converts the scale.
      {-3, R"({"scale_root_note":0,"scale_type":0})", {60}, {60}, Scale::Type::IONIAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    Value<Note>("ScaleRootNote").Set(Note{0}, nullptr);
    Value<std::int32_t>("Transpose").Set(c.transpose, nullptr);
    for (NoteSequence* notes : {sequence, fixed}) {
      notes->RemoveAllNotes();
      notes->ScaleType().Set(Scale::Type::AEOLIAN, nullptr);
      notes->ScaleRootNote().Set(Note{0}, nullptr);
      for (std::int32_t pitch : c.pitches) notes->AddNote(0, pitch, 0.0, 240.0, 100, nullptr);
    }
    registry.GetActionList()->Clear();
    const std::string before = serialization.Serialize(*project);

    ASSERT_EQ(SetKey(c.parameters), kSuccess);
    EXPECT_EQ(Pitches(*sequence), c.expected);
    EXPECT_EQ(sequence->ScaleType().Get(), c.sequenceType);
    EXPECT_EQ(Pitches(*fixed), c.pitches);
    EXPECT_EQ(Value<std::int32_t>("Transpose").Get(), 0);
    ASSERT_EQ(registry.GetActionList()->GetHistorySize(), 1u);
    EXPECT_EQ(registry.GetActionList()->GetActionTitle(1), "id-command-project-key-change");
    registry.GetActionList()->Undo();
    EXPECT_EQ(serialization.Serialize(*project), before);
  }
}

TEST_F(ProjectKeyFixture, SetProjectKeyRefusesMissingAndOutOfRangeKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"scale_type":1})", "SetProjectKey command will always specify a scale root note."},
      {R"({"scale_root_note":"C","scale_type":1})", "SetProjectKey command will always specify a scale root note."},
      {R"({"scale_root_note":3})", "SetProjectKey command will always specify a scale type."},
      {R"({"scale_root_note":13,"scale_type":1})", "SetProjectKey command needs a scale root note from 0 to 12."},
      {R"({"scale_root_note":-1,"scale_type":1})", "SetProjectKey command needs a scale root note from 0 to 12."},
      {R"({"scale_root_note":3,"scale_type":3})", "SetProjectKey command needs a scale type from 0 to 2."},
  };
  sequence->AddNote(0, 60, 0.0, 240.0, 100, nullptr);
  const std::string before = serialization.Serialize(*project);
  for (const auto& [parameters, text] : cases) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(SetKey(parameters), Refused(text));
    EXPECT_EQ(serialization.Serialize(*project), before);
  }
}

TEST_F(ProjectKeyFixture, SetProjectKeyFromNoRootMovesNoNote) {
  Value<Note>("ScaleRootNote").Set(musical_theory::INVALID_NOTE, nullptr);
  sequence->AddNote(0, 60, 0.0, 240.0, 100, nullptr);
  LogCapture log;
  ASSERT_EQ(SetKey(R"({"scale_root_note":4,"scale_type":1})"), kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::MusicalTheory, logging::Severity::Error,
                           "Cannot determine distance between invalid notes."));
  EXPECT_EQ(Pitches(*sequence), std::vector<std::int32_t>{60});
  EXPECT_EQ(Value<Note>("ScaleRootNote").Get(), Note{4});
}

TEST_F(ProjectKeyFixture, CurrentKeyWrapsTheTransposedRoot) {
  const struct {
    int root;
    int transpose;
    Scale::Type type;
    int root2;
  } cases[] = {
      {11, 3, Scale::Type::AEOLIAN, 2},
      {0, -1, Scale::Type::IONIAN, 11},
      {12, 3, Scale::Type::IONIAN, 12},
      {4, 0, Scale::Type::CHROMATIC, 4},
  };
  for (const auto& c : cases) {
    Value<Note>("ScaleRootNote").Set(Note{c.root}, nullptr);
    Value<std::int32_t>("Transpose").Set(c.transpose, nullptr);
    Value<Scale::Type>("ScaleType").Set(c.type, nullptr);
    EXPECT_EQ(project->GetCurrentKey(), Scale::GetKey(Note{c.root2}, c.type)) << c.root << " " << c.transpose;
  }
}

// The requests handed to the project controller: (deck channel id, scene id, text) per firing.
class ProjectRequestsFixture : public ProjectKeyFixture {
 protected:
  using Request = std::tuple<std::string, std::int32_t, std::int32_t, std::string>;

  ProjectRequestsFixture() {
    const auto record = [this](const char* list) {
      return [this, list](std::int32_t deck, std::int32_t scene, std::string text) {
        requests.emplace_back(list, deck, scene, std::move(text));
        eventsBeforeRequest.push_back(events->Events().size());
      };
    };
    owner.Keep(project->ExportPatternRequested.Add(&owner, record("export"), nullptr));
    owner.Keep(project->ImportPatternRequested.Add(&owner, record("import"), nullptr));
    owner.Keep(project->RandomDrumSequenceRequested.Add(&owner, record("drums"), nullptr));
    owner.Keep(project->TapTempoRequested.Add(&owner, [this] { requests.emplace_back("tap", -1, -1, ""); }, nullptr));
    owner.Keep(project->DiscardUnsavedAudioRecordingsRequested.Add(
        &owner, [this] { requests.emplace_back("discard", -1, -1, ""); }, nullptr));
    analytics::SetUsageEvents(events);
  }
  ~ProjectRequestsFixture() override { analytics::SetUsageEvents(nullptr); }

  Answer ToProject(const char* name, const std::string& parameters) {
    return Send("application.project", name, parameters);
  }

  std::shared_ptr<analytics::testing::RecordingUsageEvents> events =
      std::make_shared<analytics::testing::RecordingUsageEvents>();
  testing::HandleOwner owner;
  std::vector<Request> requests;
  std::vector<std::size_t> eventsBeforeRequest;
};

TEST_F(ProjectRequestsFixture, CommandsHandTheirRequestsOverInOrder) {
  const struct {
    const char* name;
    const char* parameters;
    Answer answer;
    std::vector<Request> fired;
  } cases[] = {
      {"MakeRandomDrumSequence", R"({"scene_id":4,"deck_channel_id":9,"genre":"house"})", kSuccess,
       {{"drums", 9, 4, "house"}}},
      {"MakeRandomDrumSequence", R"({"deck_channel_id":9,"genre":"house"})",
       Refused("MakeRandomDrumSequence command will always specify a scene id."), {}},
      {"MakeRandomDrumSequence", R"({"scene_id":4,"genre":"house"})",
       Refused("MakeRandomDrumSequence command will always specify a deck channel id."), {}},
      {"MakeRandomDrumSequence", R"({"scene_id":4,"deck_channel_id":9,"genre":3})",
       Refused("MakeRandomDrumSequence command will always specify a target genre."), {}},
      {"ExportPattern", R"({"scene_id":4,"deck_channel_id":9})", kSuccess, {{"export", 9, 4, ""}}},
      {"ExportPattern", R"({"filepath":"a.mid","deck_channel_id":9})", Refused("No scene ID given."), {}},
      {"ExportPattern", R"({"filepath":"a.mid","scene_id":4})", Refused("No scene deck channel ID given."), {}},
      {"ImportPatternToExistingDeck", R"({"filepath":"a.mid","scene_id":4,"deck_channel_id":9})", kSuccess,
       {{"import", 9, 4, "a.mid"}}},
      {"ImportPatternToExistingDeck", R"({"scene_id":4,"deck_channel_id":9})", Refused("No file name given."), {}},
      {"ImportPatternToExistingDeck", R"({"filepath":"a.mid","deck_channel_id":9})", Refused("No scene ID given."),
       {}},
      {"TapTempo", "{}", kSuccess, {{"tap", -1, -1, ""}}},
      {"DiscardUnsavedAudioRecordings", "{}", kSuccess, {{"discard", -1, -1, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.parameters);
    requests.clear();
    EXPECT_EQ(ToProject(c.name, c.parameters), c.answer);
    EXPECT_EQ(requests, c.fired);
  }
  // The usage event went out before the controller heard of the request.
  EXPECT_EQ(events->Events(),
            (std::vector<analytics::testing::Event>{{"Sequencer", "Make Drums Pressed", "house", -1}}));
  EXPECT_EQ(eventsBeforeRequest.front(), 1u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
