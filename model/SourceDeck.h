#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/AudioNode.h"
#include "model/AutoSetMode.h"
#include "model/BeatFraction.h"
#include "velmor/Color.h"
#include "velmor/audio/Chord.h"
#include "velmor/audio/Key.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
class DataGroupFactory;
class DataValueBase;
}  // namespace velmor::data

namespace velmor::audio::model {
class Sample;
class SampleSlot;
}  // namespace velmor::audio::model

namespace velmor::musical_theory {
class TempoMap;
}

namespace velmor::tidewheel::model {

class ChannelStrip;

// The deck of a "Sample" deck channel, and of an audio track: one source song whose regions are
// cut onto pads. The sampler's slots are the pads followed by the source slot, which plays the
// whole song; the channel strips and sample playback controls at a pad's index belong to that
// pad. Main thread only.
class SourceDeck : public audio::model::NodeGroup {
 public:
  enum class Type : std::int32_t { SAMPLE = 0, AUDIO_TRACK = 1 };

  // Values a reset leaves alone, by identity.
  using KeepSet = std::unordered_set<const data::DataValueBase*>;

  // The engine's side of the deck. The model calls it only while one is attached.
  class SourceDeckControllerInterface : public data::DataGroup::ControllerInterface {
   public:
    // Fills the pads of GetAutoSetPadIndices by the deck's "AutoSetMode", the slicer modes from
    // the position (a negative one: the current position).
    virtual void AutoSet(double position) = 0;
    // One step along BEAT_DIVISIONS, re-slicing the region when one exists.
    virtual void ChangeSlicerCueLength(bool decrement) = 0;
    // Moves the slicer region by half its slices and re-slices.
    virtual void ShiftSlicerRegion(bool backward) = 0;
    // Plays and stores the saved beat grid; null when the deck has none.
    virtual void SaveBeatgridEdit(std::unique_ptr<musical_theory::TempoMap> tempoMap) = 0;
    virtual void CancelBeatgridEdit() = 0;
    // Returns the group's node parameters below it to their defaults, except the kept ones.
    virtual void ResetToDefaults(data::DataGroup& group, const KeepSet& keep, const data::CallerID* caller) = 0;
  };

  // What the deck does once the loaded song is analysed; copied into the "...PostLoad" values.
  struct PostLoadActions {
    bool setProjectKey = false;
    bool setProjectBpm = false;
    bool autoSetCues = false;
    bool updateDeckName = false;
    bool determinePitchShiftingMethod = false;
  };

  // A new pad sample, or why there is none.
  struct PadResult {
    audio::model::Sample* sample = nullptr;
    std::string error;
  };

  SourceDeck();
  ~SourceDeck() override;

  // Loads the song at path. With "MissingContent" set (the song was missing and path is its
  // new place) every sample is re-linked to path and the pads stay. Otherwise the pads and the
  // source slot are emptied, the deck's values (but the kept ones and those a user chose) and,
  // through the controller, its nodes are reset, and a source sample of the whole song is
  // added. False, with nothing changed, without a sampler, its slots or the scrubbing node.
  bool LoadSample(const std::string& path, const PostLoadActions& actions, const KeepSet& keep);

  // Cuts the pad from start to end of the source song, replacing what it held; an audio-track
  // deck names the sample and colours it with "AudioDeckColor". The deck channel's "Armed" is
  // the same afterwards. Null without a sampler, for a pad out of range or the source slot.
  audio::model::Sample* SetPadSample(double start, int pad, const data::CallerID* caller, const Color& colour,
                                     double end, bool endless);
  // Empties the pad: its sample and automation go, its strip's effects are unloaded and its
  // strip and playback control return to their defaults.
  void ClearPad(int pad, const data::CallerID* caller);
  // Copies the source pad onto the target pad with its strip and playback control, and selects
  // the target. A failure after the target was emptied leaves it empty.
  PadResult DuplicateCue(int source, int target, const data::CallerID* caller);

  // The selection becomes [pad] (nothing is set when it already is).
  void SelectCue(int pad, const data::CallerID* caller);
  // Drops the first occurrence of pad from the selection.
  void DeselectCue(int pad, const data::CallerID* caller);
  bool HasPadSample(int pad) const;
  // The pads auto-set may fill, in order: those without a sample or with one not favoured. Empty
  // without a source sample.
  std::vector<int> GetAutoSetPadIndices() const;
  // Moves the source sample's start without an undo record; false without a source sample.
  bool SetSourceStartPosition(double start, const data::CallerID* caller);

  // Has the controller fill the pads auto-set may fill, then cuts pad 0 at firstPadPosition when
  // that is 0 or more; the selection keeps the pads that still hold a sample. One undo step
  // unless an open action takes the deck's changes already. Logged without a source song.
  void AutoSetCues(double position, double firstPadPosition);
  // Cuts pad 0 at the position (0.0 when not above it) as one undo step.
  void SetFirstPadSample(double position);

  // The sampler slot that holds the whole song: 16 on a sample deck, 8 on an audio-track deck,
  // 0 for any other type. The pads are the slots below it.
  int SourceSlotIndex() const;

  // Where the deck stands in its song, in seconds: the scrub position while scrubbing, the
  // sampler's playhead while playing, else the source sample's start (0.0 without one).
  double GetCurrentPosition() const;
  // The factor at which the deck plays: with the sampler's "Sync" on, the source control's
  // "PlaybackSpeed"; else its "CurrentBPM" / "OriginalBPM" / "OutputBPMFactor" (1.0 with a
  // warning when a divisor is not above 0). 1.0 without a sampler or a source control.
  double GetPlaybackSpeed() const;
  // GetPlaybackSpeed times the pad's "TimeStretchMultiplier", when the pad has a control.
  double GetPadPlaybackSpeed(int pad) const;
  // The whole ticks the pad's sample lasts at its speed: through the active tempo map, else at
  // the BPM. 0 without a sample at the pad; a sample without an end saturates.
  std::uint32_t GetPadLengthInTicks(int pad, double bpm) const;
  // The beat grid the deck plays to, only while the sampler syncs: the edited one while the
  // beat grid is edited, else "TempoMap". Null for none.
  std::unique_ptr<musical_theory::TempoMap> GetActiveTempoMap() const;
  // The "channelStrip" children, in order.
  std::vector<ChannelStrip*> GetChannelStrips() const;

  data::DataValue<Type>& DeckType() const { return *type_; }
  data::DataValue<std::string>& SourceSongFilePath() const { return *sourceSongFilePath_; }
  data::DataValue<bool>& MissingContent() const { return *missingContent_; }
  data::DataValue<bool>& SetCueInProgress() const { return *setCueInProgress_; }
  data::DataValue<bool>& SwapCueInProgress() const { return *swapCueInProgress_; }
  data::DataValue<bool>& Tapping() const { return *tapping_; }
  data::DataValue<bool>& IsPlaying() const { return *isPlaying_; }
  data::DataValue<bool>& BeatgridEditModeOn() const { return *beatgridEditModeOn_; }
  data::DataValue<Color>& AudioDeckColor() const { return *audioDeckColor_; }
  data::DataValue<BeatFraction>& SlicerCueLength() const { return *slicerCueLength_; }
  data::DataValue<double>& SlicerRegionStartPosition() const { return *slicerRegionStartPosition_; }
  data::DataValue<double>& SlicerRegionEndPosition() const { return *slicerRegionEndPosition_; }
  data::DataValue<std::string>& TempoMap() const { return *tempoMap_; }
  data::DataValue<std::string>& EditModeTempoMap() const { return *editModeTempoMap_; }
  data::DataValue<std::string>& TappingTempoMap() const { return *tappingTempoMap_; }
  data::DataValue<std::vector<int>>& SelectedCueIndices() const { return *selectedCueIndices_; }

  // Told the path when the load of a new source song begins.
  data::CallbackHandleList<const std::string&> SourceSongLoadCallbacks;
  // Whether "SetCue" snaps to the grid, and the grid in ticks; the deck's controller sets them.
  bool CueSnapEnabled = false;
  std::uint64_t CueSnapTicks = 240;

 private:
  void DeclareProgressValues();
  void DeclareSongValues();
  void DeclareKeyValues();
  void DeclareSlicerValues();
  void DeclareCommands();
  void DeclareCueCommands();
  void DeclareBeatgridCommands();
  void RelinkSamples(const std::string& path);
  double SnapToGrid(double position) const;
  // Empties both pads' slots into copies that play at the other's note; the copies of the
  // samples the pads held (null for an empty pad).
  std::pair<std::unique_ptr<audio::model::Sample>, std::unique_ptr<audio::model::Sample>> TakeSwappedSamples(
      int source, int target, const data::CallerID* caller);
  // Swaps the pads' strips and playback controls; the error text of what is missing, or empty.
  std::string SwapPadNodes(int source, int target, const data::CallerID* caller);

  data::CommandResponse HandleSetSourceSong(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveSourceSong(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetCue(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDeleteCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSelectAllCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSwapCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDuplicateCue(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAutoSetCues(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleChangeSlicerCueLength(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleShiftSlicerRegion(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleStartBeatgridEdit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveBeatgridEdit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleCancelBeatgridEdit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleStartTappingCommand(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleEndTappingCommand(const data::DataCommand& command, const data::CallerID& caller);
  // False when a listener destroyed the deck.
  bool LoadNewSong(const std::string& path, const PostLoadActions& actions, const KeepSet& keep);
  void ResetValues(const KeepSet& keep);
  KeepSet NodeKeepSet(const KeepSet& keep) const;
  audio::model::SampleSlot* PadSlot(int pad) const;
  // False when a listener destroyed the deck.
  bool ClearStrip(int pad, const data::CallerID* caller);

  data::DataValue<Type>* type_;
  data::DataValue<bool>* setCueInProgress_ = nullptr;
  data::DataValue<bool>* swapCueInProgress_ = nullptr;
  data::DataValue<bool>* tapping_ = nullptr;
  std::vector<data::DataValue<bool>*> postLoadActions_;
  data::DataValue<Color>* audioDeckColor_ = nullptr;
  data::DataValue<std::string>* sourceSongFilePath_ = nullptr;
  data::DataValue<bool>* missingContent_ = nullptr;
  data::DataValue<bool>* isPlaying_ = nullptr;
  data::DataValue<bool>* beatgridEditModeOn_ = nullptr;
  data::DataValue<BeatFraction>* slicerCueLength_ = nullptr;
  data::DataValue<double>* slicerRegionStartPosition_ = nullptr;
  data::DataValue<double>* slicerRegionEndPosition_ = nullptr;
  data::DataValue<std::string>* tempoMap_ = nullptr;
  data::DataValue<std::string>* editModeTempoMap_ = nullptr;
  data::DataValue<std::string>* tappingTempoMap_ = nullptr;
  data::DataValue<std::vector<int>>* selectedCueIndices_ = nullptr;
};

// The pad colour of a new cue, and of every pad of an audio deck until it is given its own.
Color DefaultPadColor();

// The sample of the deck's source slot; null also when the sampler's slot count is not exactly
// the source slot index plus one.
audio::model::Sample* GetSourceSample(const SourceDeck& deck);
std::size_t GetSampleSlotCount(const data::DataGroup& group);
// A parentless copy of the group through the factory; null when the factory cannot build it
// (or, for a sample, builds another class).
std::unique_ptr<audio::model::Sample> CopySample(data::DataGroup& sample, data::DataGroupFactory& factory);
std::unique_ptr<data::DataGroup> CopyGroup(data::DataGroup& group, data::DataGroupFactory& factory);
// The base when no sample of the slots is named so, else its first free numbered form.
std::string MakeUniquePadName(const std::vector<audio::model::SampleSlot*>& slots, const std::string& base);

}  // namespace velmor::tidewheel::model
