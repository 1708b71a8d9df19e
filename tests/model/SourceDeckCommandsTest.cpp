#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RecordingUsageEvents.h"
#include "SourceDeckTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/MixerNodes.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/ScrubbingNode.h"
#include "model/TempoMapText.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using testing::SetValue;
using testing::ValueOf;

using testing::Answer;
using testing::kSuccess;

Answer Invalid(const std::string& error) { return {"INVALID_COMMAND", error}; }

class SourceDeckCommandsTest : public testing::SourceDeckFixture {
 protected:
  SourceDeckCommandsTest() {
    registry.EnableUndo();
    analytics::SetUsageEvents(events);
  }
  ~SourceDeckCommandsTest() override { analytics::SetUsageEvents(nullptr); }

  Answer DeckCommand(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*deck), name, parameters);
  }

  std::vector<int> PadsWithSamples() const {
    std::vector<int> pads;
    for (int pad = 0; pad < kPads; ++pad) {
      if (deck->HasPadSample(pad)) pads.push_back(pad);
    }
    return pads;
  }

  std::shared_ptr<analytics::testing::RecordingUsageEvents> events =
      std::make_shared<analytics::testing::RecordingUsageEvents>();
};

TEST_F(SourceDeckCommandsTest, SetSourceSongLoadsWithThePostLoadActionsOfTheDeckType) {
  EXPECT_EQ(DeckCommand("SetSourceSong", R"({"file_path":7})"),
            Invalid("Missing or invalid 'file_path' parameter from the command"));
  const std::vector<std::pair<SourceDeck::Type, std::vector<bool>>> cases = {
      {SourceDeck::Type::SAMPLE, {true, false, true, true, true}},
      {SourceDeck::Type::AUDIO_TRACK, {true, true, true, false, false}},
  };
  for (const auto& [type, flags] : cases) {
    deck->DeckType().Set(type, nullptr);
    ASSERT_EQ(DeckCommand("SetSourceSong", R"({"file_path":"/music/song.wav"})"), kSuccess);
    const char* names[] = {"SetProjectKeyPostLoad", "SetProjectBpmPostLoad", "AutoSetCuesPostLoad",
                           "UpdateDeckNamePostLoad", "DeterminePitchShiftingMethodPostLoad"};
    for (std::size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(ValueOf<bool>(*deck, names[i]), flags[i]) << names[i];
  }
  EXPECT_EQ(deck->SourceSongFilePath().Get(), "/music/song.wav");
  deck->RemoveChild(GetScrubbingNode(*deck), nullptr);
  EXPECT_EQ(DeckCommand("SetSourceSong", R"({"file_path":"/music/other.wav"})"), Invalid("Failed to set source song"));
}

TEST_F(SourceDeckCommandsTest, RemoveSourceSongEmptiesEverySlot) {
  LoadSong("/music/song.wav");
  PutSample(3, 0, 1);
  deck->SelectCue(3, nullptr);
  ASSERT_EQ(DeckCommand("RemoveSourceSong"), kSuccess);
  EXPECT_EQ(deck->SourceSongFilePath().Get(), "");
  EXPECT_TRUE(deck->SelectedCueIndices().Get().empty());
  EXPECT_EQ(GetSourceSample(*deck), nullptr);
  EXPECT_TRUE(PadsWithSamples().empty());
}

// What a pad holds and how it plays, pad by pad, with the song's path.
std::vector<std::string> Snapshot(const SourceDeck& deck) {
  std::vector<std::string> pads = {deck.SourceSongFilePath().Get()};
  for (int pad = 0; pad <= 16; ++pad) {
    const audio::model::Sample* sample = GetSample(*GetSampleSlot(*GetSampler(deck), pad));
    std::string text = sample == nullptr ? "-"
                                         : testing::Num(sample->StartPosition().Get()) + "@" +
                                               std::to_string(ValueOf<unsigned short>(*sample, "NominalNote"));
    if (pad < 16) {
      text += " " + testing::Num(ValueOf<double>(*GetTrim(*GetChannelStrip(deck, pad)), "Gain"));
      text += " " + testing::Num(ValueOf<double>(*GetSamplePlaybackControlNode(deck, pad), "TimeStretchMultiplier"));
    }
    pads.push_back(text);
  }
  return pads;
}

TEST_F(SourceDeckCommandsTest, ApplicationUndoRevertsEachCommand) {
  LoadSong("/music/song.wav");
  PutSample(1, 1.0, 2.0);
  PutSample(2, 3.0, 4.0);
  SetValue(*GetTrim(*GetChannelStrip(*deck, 1)), "Gain", 2.0);
  SetValue(*GetSamplePlaybackControlNode(*deck, 2), "TimeStretchMultiplier", 0.5);
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"SetCue", R"({"cue_index":3,"cue_position":1.5})"},
      {"DeleteCues", R"({"cue_indices":[1,2]})"},
      {"SwapCues", R"({"source_cue_index":1,"target_cue_index":2})"},
      {"DuplicateCue", R"({"source_cue_index":1,"target_cue_index":4})"},
      {"RemoveSourceSong", "{}"},
      {"SetSourceSong", R"({"file_path":"/music/other.wav"})"},
  };
  for (const auto& [name, parameters] : commands) {
    SCOPED_TRACE(name);
    const std::vector<std::string> before = Snapshot(*deck);
    ASSERT_EQ(DeckCommand(name, parameters), kSuccess);
    EXPECT_NE(Snapshot(*deck), before);
    ASSERT_EQ(Send("application", "Undo"), kSuccess);
    EXPECT_EQ(Snapshot(*deck), before);
  }
}

TEST_F(SourceDeckCommandsTest, SetCueRefusesWhatItCannotCut) {
  EXPECT_EQ(DeckCommand("SetCue", R"({"cue_index":-1})"), Invalid("Missing 'cue_index' parameter from the command"));
  EXPECT_EQ(DeckCommand("SetCue", R"({"cue_index":2})"), Invalid("Source song has not been set"));
  LoadSong("/music/song.wav");
  for (const char* index : {"16", "17"}) {
    EXPECT_EQ(DeckCommand("SetCue", std::string(R"({"cue_index":)") + index + "}"), Invalid("cue_index is out of bounds"));
  }
  deck->RemoveChild(GetSampler(*deck), nullptr);
  EXPECT_EQ(DeckCommand("SetCue", R"({"cue_index":2})"), Invalid("SamplerNode does not exist"));
}

TEST_F(SourceDeckCommandsTest, SetCueCutsAtTheGivenOrTheCurrentPositionAndSelectsThePad) {
  LoadSong("/music/song.wav");
  GetSourceSample(*deck)->StartPosition().Set(0.5, nullptr);
  SetValue(*GetSampler(*deck), "PlayheadPosition", 4.0);
  GetScrubbingNode(*deck)->Position().Set(6.0, nullptr);

  ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":1,"cue_position":2.25})"), kSuccess);
  ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":2})"), kSuccess);
  deck->IsPlaying().Set(true, nullptr);
  ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":3})"), kSuccess);
  GetScrubbingNode(*deck)->IsScrubbing().Set(true, nullptr);
  ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":4})"), kSuccess);

  const std::vector<double> starts = {2.25, 0.5, 4.0, 6.0};
  for (int pad = 1; pad <= 4; ++pad) {
    ASSERT_NE(SampleAt(pad), nullptr);
    EXPECT_EQ(SampleAt(pad)->StartPosition().Get(), starts[pad - 1]) << pad;
    EXPECT_EQ(SampleAt(pad)->EndPosition().Get(), std::numeric_limits<double>::max());
    EXPECT_TRUE(ValueOf<bool>(*SampleAt(pad), "Endless"));
  }
  EXPECT_EQ(deck->SelectedCueIndices().Get(), std::vector<int>{4});

  // One command, one undo step.
  ASSERT_EQ(Send("application", "Undo"), kSuccess);
  EXPECT_EQ(SampleAt(4), nullptr);
  EXPECT_NE(SampleAt(3), nullptr);
}

TEST_F(SourceDeckCommandsTest, SetCueSnapsThroughTheTempoMapWhenAsked) {
  LoadSong("/music/song.wav");
  SetValue(*GetSourceSample(*deck), "SourceFileLength", 10.1);  // tick 19392
  const musical_theory::TempoMap map(120.0, 0.25, musical_theory::TimeSignature());  // 1920 ticks a second
  deck->TempoMap().Set(TempoMapToString(&map), nullptr);
  deck->CueSnapEnabled = true;
  struct Case {
    std::int64_t ticks;
    std::int64_t snapped;
  };
  for (const Case& test : std::vector<Case>{{4800 + 100, 4800}, {4800 + 120, 5040}, {1920 * 12, 19200}}) {
    const double seconds = map.TicksToSeconds(test.ticks);
    ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":0,"cue_position":)" + testing::Num(seconds) + "}"), kSuccess);
    EXPECT_DOUBLE_EQ(SampleAt(0)->StartPosition().Get(), map.TicksToSeconds(test.snapped)) << test.ticks;
  }
  deck->CueSnapEnabled = false;
  ASSERT_EQ(DeckCommand("SetCue", R"({"cue_index":0,"cue_position":2.6})"), kSuccess);
  EXPECT_EQ(SampleAt(0)->StartPosition().Get(), 2.6);
}

TEST_F(SourceDeckCommandsTest, DeleteCuesClearsTheValidPadsAndReportsTheLastError) {
  LoadSong("/music/song.wav");
  for (int pad : {3, 5, 7, 8}) PutSample(pad, 0, 1);
  SetValue(*SampleAt(7), "Favorite", true);
  EXPECT_EQ(DeckCommand("DeleteCues", R"({"cue_indices":[3,99,5,2]})"), Invalid("Sample does not exist"));
  EXPECT_EQ(DeckCommand("DeleteCues", R"({"cue_indices":[16]})"), Invalid("cue_index is out of bounds"));
  EXPECT_EQ(PadsWithSamples(), (std::vector<int>{7, 8}));
  ASSERT_EQ(DeckCommand("DeleteCues", R"({"cue_indices":[7,8]})"), kSuccess);
  EXPECT_EQ(PadsWithSamples(), std::vector<int>{7});  // a favourite needs "favorites_included"
  ASSERT_EQ(DeckCommand("DeleteCues", R"({"cue_indices":[7],"favorites_included":true})"), kSuccess);
  EXPECT_TRUE(PadsWithSamples().empty());
  EXPECT_EQ(DeckCommand("DeleteCues", R"({"cue_indices":"3"})"),
            Invalid("Missing or invalid 'cue_indices' parameter from the command"));
}

TEST_F(SourceDeckCommandsTest, SelectAllCuesSelectsThePadsWithSamples) {
  LoadSong("/music/song.wav");
  for (int pad : {9, 2, 15}) PutSample(pad, 0, 1);
  SetValue(*FindProjectAncestor(*deck), "DisplayedAudioClipIdOfClipView", data::Id(4));
  ASSERT_EQ(DeckCommand("SelectAllCues"), kSuccess);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (std::vector<int>{2, 9, 15}));
  EXPECT_EQ(ValueOf<data::Id>(*FindProjectAncestor(*deck), "DisplayedAudioClipIdOfClipView"), data::Id());
}

TEST_F(SourceDeckCommandsTest, SwapCuesExchangesSamplesStripsAndControls) {
  LoadSong("/music/song.wav");
  PutSample(1, 1.0, 2.0);
  PutSample(4, 4.0, 5.0);
  SetValue(*GetTrim(*GetChannelStrip(*deck, 1)), "Gain", 2.0);
  SetValue(*GetSamplePlaybackControlNode(*deck, 4), "TimeStretchMultiplier", 0.5);
  ASSERT_EQ(DeckCommand("SwapCues", R"({"source_cue_index":1,"target_cue_index":4})"), kSuccess);
  EXPECT_EQ(SampleAt(1)->StartPosition().Get(), 4.0);
  EXPECT_EQ(SampleAt(4)->StartPosition().Get(), 1.0);
  EXPECT_EQ(ValueOf<unsigned short>(*SampleAt(4), "NominalNote"), 4);
  EXPECT_EQ(ValueOf<audio::TriggerRange>(*SampleAt(1), "TriggerNoteRange"), (audio::TriggerRange{1, 1}));
  EXPECT_EQ(ValueOf<double>(*GetTrim(*GetChannelStrip(*deck, 4)), "Gain"), 2.0);
  EXPECT_EQ(ValueOf<double>(*GetTrim(*GetChannelStrip(*deck, 1)), "Gain"), 1.0);
  EXPECT_EQ(ValueOf<double>(*GetSamplePlaybackControlNode(*deck, 1), "TimeStretchMultiplier"), 0.5);
  EXPECT_EQ(ValueOf<double>(*GetSamplePlaybackControlNode(*deck, 4), "TimeStretchMultiplier"), 1.0);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), std::vector<int>{4});
  EXPECT_FALSE(deck->SwapCueInProgress().Get());

  // An empty source pad: the target's sample moves over and nothing is selected anew.
  deck->SelectedCueIndices().Set({}, nullptr);
  ASSERT_EQ(DeckCommand("SwapCues", R"({"source_cue_index":6,"target_cue_index":4})"), kSuccess);
  EXPECT_EQ(PadsWithSamples(), (std::vector<int>{1, 6}));
  EXPECT_TRUE(deck->SelectedCueIndices().Get().empty());
}

TEST_F(SourceDeckCommandsTest, SwapCuesRefusesBadIndicesAndReportsMissingNodes) {
  LoadSong("/music/song.wav");
  EXPECT_EQ(DeckCommand("SwapCues", R"({"source_cue_index":1})"),
            Invalid("Missing or invalid 'source_cue_index' and 'target_cue_index' parameters from the command"));
  for (const char* parameters : {R"({"source_cue_index":-1,"target_cue_index":4})",
                                 R"({"source_cue_index":1,"target_cue_index":16})"}) {
    EXPECT_EQ(DeckCommand("SwapCues", parameters),
              Invalid("Parameter 'source_cue_index' or 'target_cue_index' is out of bounds"));
  }
  PutSample(2, 2.0, 3.0);
  deck->RemoveChild(GetChannelStrip(*deck, 15), nullptr);
  EXPECT_EQ(DeckCommand("SwapCues", R"({"source_cue_index":2,"target_cue_index":15})"),
            Invalid("SourceDeck channelStrips not found at indexes: 2 15"));
  EXPECT_EQ(PadsWithSamples(), std::vector<int>{15});  // the samples are swapped all the same
  EXPECT_FALSE(deck->SwapCueInProgress().Get());
}

TEST_F(SourceDeckCommandsTest, DuplicateCueAnswersWithTheReasonOfARefusal) {
  LoadSong("/music/song.wav");
  EXPECT_EQ(DeckCommand("DuplicateCue", R"({"source_cue_index":1,"target_cue_index":-2})"),
            Invalid("Missing or invalid 'source_cue_index' and/or 'target_cue_index' parameters from the command"));
  EXPECT_EQ(DeckCommand("DuplicateCue", R"({"source_cue_index":1,"target_cue_index":2})"),
            Invalid("Source cue does not exist"));
  PutSample(1, 1.0, 2.0);
  ASSERT_EQ(DeckCommand("DuplicateCue", R"({"source_cue_index":1,"target_cue_index":2})"), kSuccess);
  EXPECT_EQ(PadsWithSamples(), (std::vector<int>{1, 2}));
}

TEST_F(SourceDeckCommandsTest, AutoSetCuesHandsThePadsToTheControllerInOneStep) {
  EXPECT_EQ(DeckCommand("AutoSetCues"), Invalid("Cannot auto-set with no source song."));
  AttachController();
  LoadSong("/music/song.wav");
  PutSample(2, 0, 1);
  PutSample(5, 0, 1);
  deck->SelectedCueIndices().Set({5, 3, 2}, nullptr);
  ASSERT_EQ(DeckCommand("AutoSetCues"), kSuccess);
  EXPECT_EQ(controller.autoSets, std::vector<double>{-1.0});
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (std::vector<int>{5, 2}));

  // Called from outside a command: its own undo step, and pad 0 cut at the first position.
  data::ActionList& undo = *registry.GetActionList();
  const std::size_t before = undo.GetHistorySize();
  deck->AutoSetCues(3.0, 1.5);
  EXPECT_EQ(controller.autoSets.back(), 3.0);
  EXPECT_EQ(SampleAt(0)->StartPosition().Get(), 1.5);
  ASSERT_EQ(undo.GetHistorySize(), before + 1);
  EXPECT_EQ(undo.GetActionTitle(before + 1), "id-command-sourcedeck-cues-autoset");

  deck->SetFirstPadSample(-2.0);
  EXPECT_EQ(SampleAt(0)->StartPosition().Get(), 0.0);
  EXPECT_EQ(undo.GetHistorySize(), before + 2);
}

TEST_F(SourceDeckCommandsTest, SlicerCommandsCheckTheirParametersBeforeTheController) {
  AttachController();
  // No region yet: shifting succeeds at once, whatever the direction.
  EXPECT_EQ(DeckCommand("ShiftSlicerRegion", R"({"direction":"sideways"})"), kSuccess);
  deck->SlicerRegionEndPosition().Set(8.0, nullptr);
  const std::vector<std::tuple<std::string, std::string, Answer>> beforeLoad = {
      {"ChangeSlicerCueLength", R"({"action":"increment"})", Invalid("Source song not loaded")},
      {"ShiftSlicerRegion", R"({"direction":"forward"})", Invalid("Source song not loaded")},
  };
  for (const auto& [name, parameters, answer] : beforeLoad) EXPECT_EQ(DeckCommand(name, parameters), answer) << name;
  LoadSong("/music/song.wav");
  deck->SlicerRegionEndPosition().Set(8.0, nullptr);  // the load cleared the region
  const std::vector<std::tuple<std::string, std::string, Answer>> cases = {
      {"ChangeSlicerCueLength", "{}", Invalid("Missing 'action' parameter from the command")},
      {"ChangeSlicerCueLength", R"({"action":"more"})",
       Invalid("Invalid parameter value! You should pass in either 'increment' or 'decrement' for the 'action' "
               "parameter to change the slicer length")},
      {"ChangeSlicerCueLength", R"({"action":"decrement"})", kSuccess},
      {"ChangeSlicerCueLength", R"({"action":"increment"})", kSuccess},
      {"ShiftSlicerRegion", "{}", Invalid("Missing 'direction' parameter from the command")},
      {"ShiftSlicerRegion", R"({"direction":"sideways"})",
       Invalid("Invalid parameter value! You should pass in either 'backward' or 'forward' for the 'direction' "
               "parameter to shift the slicer region")},
      {"ShiftSlicerRegion", R"({"direction":"backward"})", kSuccess},
  };
  for (const auto& [name, parameters, answer] : cases) {
    EXPECT_EQ(DeckCommand(name, parameters), answer) << name << parameters;
  }
  EXPECT_EQ(controller.lengthSteps, (std::vector<bool>{true, false}));
  EXPECT_EQ(controller.shifts, std::vector<bool>{true});
  SetValue(*deck, "SlicerCueLength", static_cast<BeatFraction>(11));
  EXPECT_EQ(DeckCommand("ChangeSlicerCueLength", R"({"action":"increment"})"),
            Invalid("Could not find SlicerCueLength in BEAT_DIVISIONS"));
}

TEST_F(SourceDeckCommandsTest, TheBeatGridMachineMovesOnlyAlongItsTransitions) {
  AttachController();
  const musical_theory::TempoMap map(120.0, 0.25, musical_theory::TimeSignature());
  const std::string original = TempoMapToString(&map);
  deck->TempoMap().Set(original, nullptr);
  struct Step {
    const char* command;
    Answer answer;
    bool editing;
    bool tapping;
  };
  const std::vector<Step> steps = {
      {"SaveBeatgridEdit", Invalid("Beat grid has not been edited."), false, false},
      {"CancelBeatgridEdit", Invalid("Beat grid has not been edited."), false, false},
      {"StartTappingCommand", Invalid("Must be in beatgrid edit mode."), false, false},
      {"EndTappingCommand", Invalid("Must be in beatgrid edit mode."), false, false},
      {"StartBeatgridEdit", kSuccess, true, false},
      {"StartBeatgridEdit", Invalid("Beatgrid is already being edited."), true, false},
      {"EndTappingCommand", Invalid("Not currently tapping."), true, false},
      {"StartTappingCommand", kSuccess, true, true},
      {"StartTappingCommand", Invalid("Already Tapping."), true, true},
      {"StartBeatgridEdit", Invalid("Beatgrid is already being edited."), true, true},
      {"SaveBeatgridEdit", Invalid("Can not save beatgrid edit while tapping."), true, true},
      {"CancelBeatgridEdit", Invalid("Can not cancel beatgrid edit while tapping."), true, true},
      {"EndTappingCommand", kSuccess, true, false},
      {"CancelBeatgridEdit", kSuccess, false, false},
      {"StartBeatgridEdit", kSuccess, true, false},
      {"SaveBeatgridEdit", kSuccess, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    EXPECT_EQ(DeckCommand(step.command), step.answer);
    EXPECT_EQ(deck->BeatgridEditModeOn().Get(), step.editing);
    EXPECT_EQ(deck->Tapping().Get(), step.tapping);
    if (step.answer == kSuccess && std::string(step.command) == "StartTappingCommand") {
      EXPECT_EQ(deck->TappingTempoMap().Get(), original);
    }
    if (step.answer == kSuccess && std::string(step.command) == "EndTappingCommand") {
      EXPECT_EQ(deck->EditModeTempoMap().Get(), original);
      EXPECT_EQ(deck->TappingTempoMap().Get(), "");
    }
  }
  EXPECT_EQ(controller.cancels, 1);
  EXPECT_EQ(controller.savedMaps, std::vector<bool>{true});
  EXPECT_EQ(deck->TempoMap().Get(), original);
  EXPECT_EQ(deck->EditModeTempoMap().Get(), "");
  EXPECT_EQ(events->Events(), (std::vector<analytics::testing::Event>{
                                  {"Beatgrid", "Saved edited Beatgrid", "Success", analytics::kNoValue}}));
}

TEST_F(SourceDeckCommandsTest, StartBeatgridEditConvertsTheMapOnlyWhenAsked) {
  deck->TempoMap().Set("undefined", nullptr);
  ASSERT_EQ(DeckCommand("StartBeatgridEdit", R"({"convert_tempo_map":true})"), kSuccess);
  EXPECT_EQ(deck->EditModeTempoMap().Get(), "undefined");
  ASSERT_EQ(DeckCommand("CancelBeatgridEdit"), kSuccess);

  // Markers three beats apart make no beat grid: the edit starts cleared.
  const musical_theory::TempoMap uneven({{0.0, 0, 120.0, 0.25, 0}, {1.5, 2880, 120.0, 0.25, 0}},
                                        {{0.0, 0, musical_theory::TimeSignature()}});
  deck->TempoMap().Set(TempoMapToString(&uneven), nullptr);
  ASSERT_EQ(DeckCommand("StartBeatgridEdit", R"({"convert_tempo_map":false})"), kSuccess);
  EXPECT_EQ(deck->EditModeTempoMap().Get(), deck->TempoMap().Get());
  ASSERT_EQ(DeckCommand("CancelBeatgridEdit"), kSuccess);
  ASSERT_EQ(DeckCommand("StartBeatgridEdit", R"({"convert_tempo_map":true})"), kSuccess);
  EXPECT_EQ(deck->EditModeTempoMap().Get(), "");
}

TEST_F(SourceDeckCommandsTest, EndTappingLiftsASuspendedUndoListForItsChanges) {
  data::ActionList& undo = *registry.GetActionList();
  ASSERT_EQ(DeckCommand("StartBeatgridEdit"), kSuccess);
  ASSERT_EQ(DeckCommand("StartTappingCommand"), kSuccess);
  deck->TappingTempoMap().Set("tapped", nullptr);
  const std::size_t before = undo.GetHistorySize();
  // The gesture's action was open before tapping suspended the list.
  const int gesture = undo.BeginAction("tapping");
  {
    const data::ActionList::ScopedSuspend suspend(&undo);
    ASSERT_EQ(DeckCommand("EndTappingCommand"), kSuccess);
    EXPECT_TRUE(undo.IsSuspended());
  }
  undo.EndAction(gesture);
  EXPECT_EQ(deck->EditModeTempoMap().Get(), "tapped");
  ASSERT_EQ(undo.GetHistorySize(), before + 1);
  EXPECT_EQ(undo.GetActionTitle(before + 1), "tapping");
}

}  // namespace
}  // namespace velmor::tidewheel::model
