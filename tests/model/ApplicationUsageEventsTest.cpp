#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProjectEditingFixture.h"
#include "RecordingUsageEvents.h"
#include "model/ApplicationUsageEvents.h"
#include "model/NoteSequence.h"

namespace velmor::tidewheel::model {
namespace {

using velmor::analytics::kNoValue;
using velmor::analytics::testing::Event;
using velmor::analytics::testing::RecordingUsageEvents;
using Events = std::vector<Event>;

class ApplicationUsageEventsTest : public testing::ProjectEditingFixture {
 protected:
  ApplicationUsageEventsTest() { velmor::analytics::SetUsageEvents(events); }
  ~ApplicationUsageEventsTest() override { velmor::analytics::SetUsageEvents(nullptr); }

  DeckChannel* AddDeck(const std::string& type, std::int32_t viewOrder) {
    DeckChannel* channel = AddDeckChannel(type);
    data::GetTypedValue<std::int32_t>(*channel, "ViewOrder")->Set(viewOrder, nullptr);
    return channel;
  }

  // Gives the pattern a primary note sequence playing the note numbers.
  NoteSequence* Play(Pattern& pattern, const std::vector<std::int32_t>& numbers) {
    auto* sequence = AppendChild(*project, std::make_unique<NoteSequence>());
    for (std::int32_t number : numbers) sequence->AddNote(0, number, 0.0, 240.0, 100, nullptr);
    pattern.PrimaryNoteSequenceId().Set(sequence->GetId(), nullptr);
    pattern.ActiveNoteSequenceId().Set(sequence->GetId(), nullptr);
    return sequence;
  }

  std::shared_ptr<RecordingUsageEvents> events = std::make_shared<RecordingUsageEvents>();
};

TEST_F(ApplicationUsageEventsTest, ExitReportsPadsProjectSizeAndAutomation) {
  DeckChannel* first = AddDeck("Sample", 0);
  AddDeck("Instrument", 1);
  AddDeck("Sample", 2);
  AddSceneByHand();
  Play(*PatternOf(0, 0), {36, 37});
  analytics::ReportProjectUsageOnExit(*application);
  EXPECT_EQ(events->Events(), (Events{
                                  {"Deck", "Sample Deck Pads in Sequencer", "Sample Deck Number 0", 2},
                                  {"Deck", "Sample Deck Pads in Sequencer", "Sample Deck Number 2", 0},
                                  {"Project", "Number of Scenes used in Project", "Saved Project on Exit", 1},
                                  {"Project", "Number of Decks used in Project", "Saved Project on Exit", 3},
                              }))
      << "no audio tracks and no automation send nothing of them";

  events = std::make_shared<RecordingUsageEvents>();
  velmor::analytics::SetUsageEvents(events);
  application->HaveUnsavedProjectChanges().Set(true, nullptr);
  graph->AddChild(Make("audioTrackChannel"));
  project->AddParameterCurveSequence(*PatternOf(0, 0), "channelStrip.level.Gain", true, &caller);
  auto* arrangement = project->AddChild(std::make_unique<data::DataGroup>("arrangement", "", data::ALLOW_ANY_CHILDREN));
  arrangement->AddChild(std::make_unique<data::DataGroup>("track", "", data::ALLOW_ANY_CHILDREN));
  arrangement->AddChild(std::make_unique<data::DataGroup>("track", "", data::ALLOW_ANY_CHILDREN))
      ->AddChild(std::make_unique<CurveSequence>());
  analytics::ReportProjectUsageOnExit(*application);
  const Events all = events->Events();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[2], (Event{"Project", "Number of Scenes used in Project", "Unsaved Project on Exit", 1}));
  EXPECT_EQ(all[4], (Event{"Project", "Number of Audio Tracks used in Project", "Unsaved Project on Exit", 1}));
  EXPECT_EQ(all[5], (Event{"Project", "Deck Automation", "Used in Project", 1}));
  EXPECT_EQ(all[6], (Event{"Project", "Song View Automation", "Used in Project", 1}));
  EXPECT_TRUE(project->HasCurveSequenceForGroup(*first));
}

TEST_F(ApplicationUsageEventsTest, ExitWithoutAudioGraphReportsNoProjectUsage) {
  project->RemoveChild(graph, nullptr);
  analytics::ReportProjectUsageOnExit(*application);
  EXPECT_TRUE(events->Events().empty());
}

TEST_F(ApplicationUsageEventsTest, PadsCountDistinctNotesOfPatternsPlayingTheirPrimarySequence) {
  DeckChannel* drums = AddDeck("Drums", 0);
  AddSceneByHand();
  AddSceneByHand();
  AddSceneByHand();
  Play(*PatternOf(0, 0), {36, 38});
  Play(*PatternOf(1, 0), {36});
  EXPECT_EQ(analytics::CountDeckPadsInSequencer(*project, drums->GetId()), 2);

  Play(*PatternOf(2, 0), {40});
  PatternOf(2, 0)->ActiveNoteSequenceId().Set(data::Id{}, nullptr);
  EXPECT_EQ(analytics::CountDeckPadsInSequencer(*project, drums->GetId()), 2)
      << "a pattern playing another sequence does not count";
  EXPECT_EQ(analytics::CountDeckPadsInSequencer(*project, project->GetId()), 0);
}

TEST_F(ApplicationUsageEventsTest, SmallEventsCarryTheirArgumentInActionOrLabel) {
  struct Case {
    std::function<void()> report;
    Event expected;
  };
  const std::vector<Case> cases = {
      {[] { analytics::ReportSaveProjectFailure("zip error"); },
       {"Project", "Save Project", "Failure (zip error)", kNoValue}},
      {[] { analytics::ReportSaveProjectWithSamplesFailure("filesystem error"); },
       {"Project", "Save Project With Samples", "Failure (filesystem error)", kNoValue}},
      {[] { analytics::ReportLoadProjectFailure("JSON error"); },
       {"Project", "Load Project", "Failure (JSON error)", kNoValue}},
      {[] { analytics::ReportLoadAutorecoverProjectFailure("invalid file contents"); },
       {"Project", "Load Project Autorecover", "Failure (invalid file contents)", kNoValue}},
      {[] { analytics::ReportDeckAdded("Drums"); }, {"Deck", "Add Drums Deck", "Drums deck added", kNoValue}},
      {[] { analytics::ReportSceneAddedToSongView(); },
       {"Song View", "Add Scene To Song View", "Scene added to song view", kNoValue}},
      {[] { analytics::ReportTourStarted("Create a Beat Tour"); },
       {"First Use Tour", "Create a Beat Tour", "Create a Beat Tour Started", kNoValue}},
      {[] { analytics::ReportTourCompleted("Make a Remix Tour"); },
       {"First Use Tour", "Make a Remix Tour", "Make a Remix Tour Completed", kNoValue}},
      {[] { analytics::ReportTourSkipped("Make a Remix Tour"); },
       {"First Use Tour", "Make a Remix Tour", "Make a Remix Tour Skipped", kNoValue}},
  };
  Events expected;
  for (const Case& test : cases) {
    test.report();
    expected.push_back(test.expected);
  }
  EXPECT_EQ(events->Events(), expected);
}

}  // namespace
}  // namespace velmor::tidewheel::model
