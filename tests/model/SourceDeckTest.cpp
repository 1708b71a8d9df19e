#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "SourceDeckTestSupport.h"
#include "model/PlaybackControlNodes.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/ScrubbingNode.h"
#include "model/TempoMapText.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

using testing::kBoth;
using testing::kNeither;
using testing::kNoUndo;
using testing::kTransient;
using testing::Num;
using testing::Row;

std::vector<testing::FlaggedValueSpec> SourceDeckRows() {
  const char* postLoad = "Only set if the deck is the only malodic deck when loaded";
  return {
      Row("RenderActive", "1", kBoth, "Whether or not nodes under this node group is rendered in the graph"),
      Row("Type", "0", kBoth, "The type of source deck"),
      Row("SetCueInProgress", "0", kTransient, "Whether or not the cue is being set"),
      Row("SwapCueInProgress", "0", kTransient, "Whether or not the cue is being swapped"),
      Row("Tapping", "0", kBoth, "Whether or not a tempo is being tapped in"),
      Row("MetronomeEnabled", "0", kBoth, "Whether the metronome plays or not when source song is playing"),
      Row("FreezeView", "0", kBoth, "Whether we are in freeze mode"),
      Row("FreezeViewPosition", Num(0), kBoth, "Position (in seconds) of the center of the waveform when in freeze mode"),
      Row("SetProjectKeyPostLoad", "0", kBoth,
          std::string("Whether to set the project key to the decks key after analysis. ") + postLoad),
      Row("SetProjectBpmPostLoad", "0", kBoth,
          std::string("Whether to set the project BPM to the decks BPM after analysis. ") + postLoad),
      Row("UpdateDeckNamePostLoad", "0", kBoth, "Whether to set the deck channel name once loaded."),
      Row("AutoSetCuesPostLoad", "0", kBoth, "Whether to auto set cue(s) post load after analysis"),
      Row("DeterminePitchShiftingMethodPostLoad", "0", kBoth, "Whether to determine the pitch shifting method post load"),
      Row("EffectiveUnsyncedBPM", Num(0), kBoth,
          "The effective BPM of the source song for an unsyned deck taking into account the relative difference to "
          "the project BPM."),
      Row("AudioDeckColor", "00ffccff", kTransient,
          "The color that will be given each pad on this deck if it's an audio deck"),
      Row("SourceSongFilePath", "", kTransient, "The source song file path"),
      Row("SourceSongTitle", "", kBoth, "The source song title"),
      Row("SourceSongArtist", "", kBoth, "The source song artist"),
      Row("SourceSongBeingMoved", "0", kBoth, "Whether the source song file is being moved or not"),
      Row("SourceSongIsBeatgridLocked", "0", kBoth, "Whether or not the source song's beatgrid is locked"),
      Row("MissingContent", "0", kBoth, "Whether content is missing from the source deck"),
      Row("IsPlaying", "0", kBoth, "Whether the source deck play button is toggled or not"),
      Row("ViewDetail", Num(57), kNoUndo, "The level of detail in the waveform for this deck (pixels per second)"),
      Row("Momentary", "1", kNeither, "Whether or not the cue should be momentary when triggered"),
      Row("BeatgridEditModeOn", "0", kTransient, "Whether or not the beatgrid is in edit mode"),
      Row("AutoSetMode", "0", kNoUndo, "The current selected auto-set mode"),
      Row("SampleRegions", "", kNeither, "Region in the source song used for creating samples."),
      Row("VMDJCuesExist", "0", kBoth, "Whether there are Velmor DJ cue points in the metadata of the source song"),
      Row("OriginalBPM", Num(0), kNeither, "The original BPM of the source song"),
      Row("CachedTempoSyncMultiplier", Num(1), kNeither,
          "The cached value of the multiplier applied on top of the synced BPM."),
      Row("CachedKeyShiftOffset", "0", kNeither,
          "The cached value of the source song's key shift semitone offset. Used to restore the key shift offset "
          "when unsyncing or leaving keyboard mode."),
      Row("Key", "-1", kNeither, "The musical key of the source song"),
      Row("KeySync", "1", kNeither, "Whether the source deck key is synced to project key or not"),
      Row("AnalysisComplete", "0", kBoth,
          "Whether analysis of the source song original BPM and key is complete or not"),
      Row("AdjustKeyUsingCents", "0", kBoth,
          "Whether the UI is set to adjust the key of the source song using cents or semitones"),
      Row("KeyboardModePadIndex", "-1", kNeither,
          "The index of the pad being used for keyboard mode, or -1 if keyboard mode is not active"),
      Row("PlayInKey", "1", kNeither,
          "Indicates whether the Sample in keyboard mode should play all notes in a key/scale."),
      Row("AutoChordEnabled", "0", kNeither, "Indicates whether the Auto Chord is enabled for this deck."),
      Row("AutoChordType", "1", kNeither, "The type of the chord used for Auto Chords on this deck."),
      Row("AutoChordTiming", Num(0), kTransient, "The amount of spacing between notes in the chord."),
      Row("AutoChordVelocity", Num(0), kTransient, "The velocity difference between the root note and last chord note."),
      Row("PadPressed", "", kBoth, "A vector indicating whether the pad at the i'th index is pressed"),
      Row("SlicerCueLength", "4", kNeither, "The length of current slicer cue"),
      Row("SlicerRegionStartPosition", Num(0), kNoUndo, "The start position of the generated slicer region"),
      Row("SlicerRegionEndPosition", Num(0), kNoUndo, "The end position of the generated slicer region"),
      Row("TempoMap", "undefined", kNeither, "Serialized tempo map"),
      Row("EditModeTempoMap", "", kTransient, "Serialized tempo map which is only used while editing the beat grid."),
      Row("TappingTempoMap", "", kBoth,
          "Serialized tempo map which is only used while tapping, updating this will not update the playing voice."),
      Row("SelectedCueIndices", "", kBoth,
          "The selected cue indices in chronological order of selection. There are no duplicates"),
  };
}

using SourceDeckGroupTest = testing::SourceDeckFixture;

TEST_F(SourceDeckGroupTest, DeclaresItsValuesInRegistrationOrderWithTheirFlags) {
  const auto made = Make("sourceDeck");
  ASSERT_NE(dynamic_cast<SourceDeck*>(made.get()), nullptr);
  testing::ExpectValues(*made, SourceDeckRows());
  EXPECT_EQ(made->GetValue("ViewDetail")->GetPreset("USER_MINIMUM"), data::ValueVariant(14.25));
  EXPECT_EQ(made->GetValue("ViewDetail")->GetPreset("USER_MAXIMUM"), data::ValueVariant(1824.0));

  const auto scrubbing = Make("scrubbing");
  ASSERT_NE(dynamic_cast<ScrubbingNode*>(scrubbing.get()), nullptr);
  testing::ExpectValues(
      *scrubbing,
      testing::NodeRows({Row("IsScrubbing", "0", kBoth, "Whether or not the node should be scrubbing right now."),
                         Row("Path", "", kNeither, "A file path to the source audio"),
                         Row("Position", Num(0), kBoth,
                             "Current position of the scrub. The velocity in which to scrub is derived from this "
                             "data.")}));

  const auto* deck = static_cast<SourceDeck*>(made.get());
  EXPECT_FALSE(deck->CueSnapEnabled);
  EXPECT_EQ(deck->CueSnapTicks, 240u);
}

TEST_F(SourceDeckGroupTest, SavedFormHoldsOnlyTheNonTransientValues) {
  const data::DataGroupSerializationJSON serialization(false, false, factory, nullptr);
  const auto made = Make("sourceDeck");
  const std::string text = serialization.Serialize(*made);
  const std::set<std::string> saved = {"Momentary",     "AutoSetMode",       "SampleRegions",
                                       "SlicerCueLength", "SlicerRegionStartPosition", "SlicerRegionEndPosition",
                                       "TempoMap",      "CachedTempoSyncMultiplier", "CachedKeyShiftOffset",
                                       "ViewDetail",    "OriginalBPM",       "Key",
                                       "KeySync",       "PlayInKey",         "KeyboardModePadIndex",
                                       "AutoChordEnabled", "AutoChordType"};
  for (const auto& value : made->GetValues()) {
    const std::string& name = value->GetName();
    EXPECT_EQ(text.find("\"" + name + "\"") != std::string::npos, saved.contains(name)) << name << " in " << text;
  }
}

TEST_F(SourceDeckGroupTest, TheSourceSlotFollowsTheDeckType) {
  for (const auto& [type, slot] : std::vector<std::pair<int, int>>{{0, 16}, {1, 8}, {2, 0}}) {
    deck->DeckType().Set(static_cast<SourceDeck::Type>(type), nullptr);
    EXPECT_EQ(deck->SourceSlotIndex(), slot) << type;
  }
}

TEST_F(SourceDeckGroupTest, CurrentPositionPrefersScrubbingThenThePlayheadThenTheSourceStart) {
  EXPECT_EQ(deck->GetCurrentPosition(), 0.0);  // no source sample yet
  PutSample(16, 1.5, std::numeric_limits<double>::max());
  data::GetTypedValue<double>(*GetSampler(*deck), "PlayheadPosition")->Set(4.0, nullptr);
  GetScrubbingNode(*deck)->Position().Set(9.0, nullptr);
  EXPECT_EQ(deck->GetCurrentPosition(), 1.5);
  deck->IsPlaying().Set(true, nullptr);
  EXPECT_EQ(deck->GetCurrentPosition(), 4.0);
  GetScrubbingNode(*deck)->IsScrubbing().Set(true, nullptr);
  EXPECT_EQ(deck->GetCurrentPosition(), 9.0);
}

TEST_F(SourceDeckGroupTest, PadLengthFollowsTheTempoMapOnlyWhileSynced) {
  PutSample(2, 3.0, 1.0);  // the length counts in either direction
  EXPECT_EQ(deck->GetPadLengthInTicks(2, 120), 3840u);  // two seconds at two beats a second
  data::GetTypedValue<double>(*GetSamplePlaybackControlNode(*deck, 2), "TimeStretchMultiplier")->Set(2.0, nullptr);
  EXPECT_EQ(deck->GetPadLengthInTicks(2, 120), 1920u);

  const musical_theory::TempoMap sixty(60.0, 0.25, musical_theory::TimeSignature());
  deck->TempoMap().Set(TempoMapToString(&sixty), nullptr);
  EXPECT_EQ(deck->GetPadLengthInTicks(2, 120), 1920u);  // not synced: the map plays no part
  GetSampler(*deck)->Sync().Set(true, nullptr);
  EXPECT_EQ(deck->GetPadLengthInTicks(2, 120), 960u);  // two beats of the deck's map at twice the speed
  deck->BeatgridEditModeOn().Set(true, nullptr);
  EXPECT_EQ(deck->GetActiveTempoMap(), nullptr);  // the edited map is empty

  EXPECT_EQ(deck->GetPadLengthInTicks(3, 120), 0u);
  EXPECT_EQ(deck->GetPadLengthInTicks(-1, 120), 0u);
  PutSample(3, 0.0, std::numeric_limits<double>::max());
  EXPECT_EQ(deck->GetPadLengthInTicks(3, 120), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace velmor::tidewheel::model
