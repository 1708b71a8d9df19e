#include "model/SourceDeck.h"

#include <limits>

#include "model/ChannelStrip.h"
#include "model/TypedChildren.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

constexpr int kSampleDeckSourceSlot = 16;
constexpr int kAudioTrackDeckSourceSlot = 8;

}  // namespace

Color DefaultPadColor() { return Color{0.0, 1.0, 0.8, 1.0}; }

SourceDeck::SourceDeck()
    : NodeGroup("sourceDeck", "Source deck group",
                {{"sampler", Cardinality::One},
                 {"scrubbing", Cardinality::One},
                 {"gain", Cardinality::Many},
                 {"channelStrip", Cardinality::Many},
                 {"connection", Cardinality::Many},
                 {"sourceDeckPlaybackControlNode", Cardinality::One},
                 {"samplePlaybackControlNode", Cardinality::Many}}),
      type_(DeclareTransientValue(*this, "Type", Type::SAMPLE, "The type of source deck")) {
  // The registration order is the order of the value list, which serialisation and resets walk.
  DeclareProgressValues();
  DeclareSongValues();
  DeclareKeyValues();
  DeclareSlicerValues();
  DeclareCommands();
}

SourceDeck::~SourceDeck() = default;

void SourceDeck::DeclareProgressValues() {
  setCueInProgress_ = DeclareUndoableValue(*this, "SetCueInProgress", false, "Whether or not the cue is being set");
  swapCueInProgress_ =
      DeclareUndoableValue(*this, "SwapCueInProgress", false, "Whether or not the cue is being swapped");
  tapping_ = DeclareTransientValue(*this, "Tapping", false, "Whether or not a tempo is being tapped in");
  DeclareTransientValue(*this, "MetronomeEnabled", false,
                        "Whether the metronome plays or not when source song is playing");
  DeclareTransientValue(*this, "FreezeView", false, "Whether we are in freeze mode");
  DeclareTransientValue(*this, "FreezeViewPosition", 0.0,
                        "Position (in seconds) of the center of the waveform when in freeze mode");
  postLoadActions_ = {
      DeclareTransientValue(*this, "SetProjectKeyPostLoad", false,
                            "Whether to set the project key to the decks key after analysis. Only set if the deck is "
                            "the only malodic deck when loaded"),
      DeclareTransientValue(*this, "SetProjectBpmPostLoad", false,
                            "Whether to set the project BPM to the decks BPM after analysis. Only set if the deck is "
                            "the only malodic deck when loaded"),
      DeclareTransientValue(*this, "UpdateDeckNamePostLoad", false, "Whether to set the deck channel name once loaded."),
      DeclareTransientValue(*this, "AutoSetCuesPostLoad", false,
                            "Whether to auto set cue(s) post load after analysis"),
      DeclareTransientValue(*this, "DeterminePitchShiftingMethodPostLoad", false,
                            "Whether to determine the pitch shifting method post load"),
  };
  DeclareTransientValue(*this, "EffectiveUnsyncedBPM", 0.0,
                        "The effective BPM of the source song for an unsyned deck taking into account the relative "
                        "difference to the project BPM.");
  audioDeckColor_ = DeclareUndoableValue(*this, "AudioDeckColor", DefaultPadColor(),
                                         "The color that will be given each pad on this deck if it's an audio deck");
}

void SourceDeck::DeclareSongValues() {
  sourceSongFilePath_ = DeclareUndoableValue(*this, "SourceSongFilePath", std::string(), "The source song file path");
  DeclareTransientValue(*this, "SourceSongTitle", std::string(), "The source song title");
  DeclareTransientValue(*this, "SourceSongArtist", std::string(), "The source song artist");
  DeclareTransientValue(*this, "SourceSongBeingMoved", false, "Whether the source song file is being moved or not");
  DeclareTransientValue(*this, "SourceSongIsBeatgridLocked", false,
                        "Whether or not the source song's beatgrid is locked");
  missingContent_ =
      DeclareTransientValue(*this, "MissingContent", false, "Whether content is missing from the source deck");
  isPlaying_ = DeclareTransientValue(*this, "IsPlaying", false, "Whether the source deck play button is toggled or not");
  data::DataValue<double>* viewDetail = DeclareSavedValue(
      *this, "ViewDetail", 57.0, "The level of detail in the waveform for this deck (pixels per second)");
  viewDetail->AddPreset("USER_MINIMUM", 14.25);
  viewDetail->AddPreset("USER_MAXIMUM", 1824.0);
  DeclareSavedUndoableValue(*this, "Momentary", true, "Whether or not the cue should be momentary when triggered");
  beatgridEditModeOn_ =
      DeclareUndoableValue(*this, "BeatgridEditModeOn", false, "Whether or not the beatgrid is in edit mode");
  DeclareSavedValue(*this, "AutoSetMode", AutoSetMode::FIND_SAMPLES, "The current selected auto-set mode");
  DeclareSavedUndoableValue(*this, "SampleRegions", std::vector<std::pair<double, double>>{},
                            "Region in the source song used for creating samples.");
  DeclareTransientValue(*this, "VMDJCuesExist", false,
                        "Whether there are Velmor DJ cue points in the metadata of the source song");
}

void SourceDeck::DeclareKeyValues() {
  DeclareSavedUndoableValue(*this, "OriginalBPM", 0.0, "The original BPM of the source song");
  DeclareSavedUndoableValue(*this, "CachedTempoSyncMultiplier", 1.0,
                            "The cached value of the multiplier applied on top of the synced BPM.");
  DeclareSavedUndoableValue(*this, "CachedKeyShiftOffset", std::int32_t{0},
                            "The cached value of the source song's key shift semitone offset. Used to restore the key "
                            "shift offset when unsyncing or leaving keyboard mode.");
  DeclareSavedUndoableValue(*this, "Key", musical_theory::INVALID_KEY, "The musical key of the source song");
  DeclareSavedUndoableValue(*this, "KeySync", true, "Whether the source deck key is synced to project key or not");
  DeclareTransientValue(*this, "AnalysisComplete", false,
                        "Whether analysis of the source song original BPM and key is complete or not");
  DeclareTransientValue(*this, "AdjustKeyUsingCents", false,
                        "Whether the UI is set to adjust the key of the source song using cents or semitones");
  DeclareSavedUndoableValue(*this, "KeyboardModePadIndex", std::int32_t{-1},
                            "The index of the pad being used for keyboard mode, or -1 if keyboard mode is not active");
  DeclareSavedUndoableValue(*this, "PlayInKey", true,
                            "Indicates whether the Sample in keyboard mode should play all notes in a key/scale.");
  DeclareSavedUndoableValue(*this, "AutoChordEnabled", false,
                            "Indicates whether the Auto Chord is enabled for this deck.");
  DeclareSavedUndoableValue(*this, "AutoChordType", musical_theory::Chord::Type::TRIADS,
                            "The type of the chord used for Auto Chords on this deck.");
  DeclareUndoableValue(*this, "AutoChordTiming", 0.0, "The amount of spacing between notes in the chord.");
  DeclareUndoableValue(*this, "AutoChordVelocity", 0.0,
                       "The velocity difference between the root note and last chord note.");
  DeclareTransientValue(*this, "PadPressed", std::vector<int>{},
                        "A vector indicating whether the pad at the i'th index is pressed");
}

void SourceDeck::DeclareSlicerValues() {
  slicerCueLength_ =
      DeclareSavedUndoableValue(*this, "SlicerCueLength", BeatFraction::ONE, "The length of current slicer cue");
  slicerRegionStartPosition_ = DeclareSavedValue(*this, "SlicerRegionStartPosition", 0.0,
                                                 "The start position of the generated slicer region");
  slicerRegionEndPosition_ =
      DeclareSavedValue(*this, "SlicerRegionEndPosition", 0.0, "The end position of the generated slicer region");
  tempoMap_ = DeclareSavedUndoableValue(*this, "TempoMap", std::string("undefined"), "Serialized tempo map");
  editModeTempoMap_ = DeclareUndoableValue(*this, "EditModeTempoMap", std::string(),
                                           "Serialized tempo map which is only used while editing the beat grid.");
  tappingTempoMap_ = DeclareTransientValue(*this, "TappingTempoMap", std::string(),
                                           "Serialized tempo map which is only used while tapping, updating this will "
                                           "not update the playing voice.");
  selectedCueIndices_ = DeclareTransientValue(
      *this, "SelectedCueIndices", std::vector<int>{},
      "The selected cue indices in chronological order of selection. There are no duplicates");
}

int SourceDeck::SourceSlotIndex() const {
  switch (type_->Get()) {
    case Type::SAMPLE:
      return kSampleDeckSourceSlot;
    case Type::AUDIO_TRACK:
      return kAudioTrackDeckSourceSlot;
  }
  return 0;
}

std::vector<ChannelStrip*> SourceDeck::GetChannelStrips() const {
  return TypedChildren<ChannelStrip>(*this, "channelStrip");
}

}  // namespace velmor::tidewheel::model
