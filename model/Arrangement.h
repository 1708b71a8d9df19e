#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/Navigation.h"
#include "velmor/data/BatchCount.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}  // namespace velmor::data

namespace velmor::audio::model {
class Sample;
}

namespace velmor::tidewheel::model {

class BatchHold;
class Clip;
class SourceDeck;
class Track;

// The song view of a project: its tracks on one time line in ticks (960 to a beat), the
// playhead, the song anchor, the loop, the clip selection, the view state and the clips edit
// that turns a whole gesture into one undo step. Its commands add, move, copy and resize
// clips and reach the engine through the controller interfaces below, which the engine's
// controllers register while the arrangement is in the tree. Main thread only.
class Arrangement : public data::DataGroup {
 public:
  // The value "ClipsEditMode".
  enum class ClipsEditType : std::int32_t {
    NONE = 0,
    CUE_SIZE = 1,   // a source-deck cue is replaced or an audio clip split
    CUE_TEMPO = 2,  // a source deck's tempo changes: the samplers of audio tracks change too
  };

  class ArrangementInterface : public ControllerInterface {
   public:
    ~ArrangementInterface() override = default;
    // Works out the length of a clip of the file; writes it into "ProjectedClipLength" later.
    virtual void CalculateProjectedClipLength(const std::string& url) = 0;
  };

  class TransportInterface : public ControllerInterface {
   public:
    ~TransportInterface() override = default;
    virtual void Play(bool play) = 0;
    virtual void Record(bool record) = 0;
  };

  class AudioDeckDeleterInterface : public ControllerInterface {
   public:
    ~AudioDeckDeleterInterface() override = default;
    virtual void RetainAudioDeck(std::int32_t deckId) = 0;
    virtual void ReleaseAudioDeck(std::int32_t deckId) = 0;
  };

  Arrangement();
  // Releases the clips edit's raise of "ClipsBatchCount"; an open edit action stays open.
  ~Arrangement() override;

  // The "track" children in child order.
  ChildRange<Track> Tracks() const;

  data::DataValue<double>& Length() const { return *length_; }
  data::DataValue<data::BatchCount>& ClipsBatchCount() const { return *clipsBatchCount_; }
  data::DataValue<data::BatchCount>& ClipSelectionBatchCount() const { return *clipSelectionBatchCount_; }
  data::DataValue<ClipsEditType>& ClipsEditMode() const { return *clipsEditMode_; }
  data::DataValue<double>& SongAnchorPosition() const { return *songAnchorPosition_; }
  data::DataValue<std::unordered_set<data::Id>>& SelectedClips() const { return *selectedClips_; }
  data::DataValue<std::vector<data::Id>>& TrackViewOrder() const { return *trackViewOrder_; }

  TransportInterface* GetTransportInterface() const;
  AudioDeckDeleterInterface* GetAudioDeckDeleterInterface() const;

  // The smallest start and the largest end of the selected clips; 0 when none is selected or
  // one of them is no clip.
  std::int32_t GetSelectionStartPosition() const;
  std::int32_t GetSelectionEndPosition() const;
  // The song anchor goes to the selection's start; nothing without a selection.
  void MoveSongAnchorToSelection();
  // The track's position in "TrackViewOrder", or -1.
  int GetTrackViewIndex(const Track& track) const;
  // The offset limited so that no view index leaves 1 .. count - 1: position 0 is the scene
  // track's.
  int ClampTrackOffset(int offset, const std::vector<int>& viewIndices) const;
  // Whether the selected clips come from more than one audio deck.
  bool IsMultipleAudioDecksSelected() const;
  // Whether a track other than the master and the excluded channel's sounds within
  // [start, end] (both ends included): an audio clip there, or a note of a scene clip's scene.
  bool HasAudibleClipsInRange(std::int32_t start, std::int32_t end, data::Id excludedTrackChannelId) const;
  // The sampler that plays the clip's sample, or the invalid identifier.
  data::Id GetClipSamplerId(const Clip& clip) const;
  // Removes an audio track with its clips and curves; any other track stays (logged).
  void RemoveTrack(Track& track);

  // Opens a clips edit: one undo action that takes every change of the arrangement, of the
  // allowed nodes and, in CUE_TEMPO mode, of the audio tracks' samplers, with
  // "ClipsBatchCount" raised until the edit ends. False, with nothing changed, while an edit
  // is open.
  bool StartClipsEdit(ClipsEditType mode, const std::vector<std::int32_t>& allowedIds, const std::string& actionTitle);
  // Closes the clips edit: its action becomes one undo entry (also while recording is
  // suspended) or, without commit, every change of the edit is taken back and no entry stays;
  // the selection, the song anchor and the project's selected track and displayed clip are
  // then as they were when the edit opened.
  void EndClipsEdit(bool commit);

  // The adding operations open an undo action titled "id-command-clip-add" only when no open
  // action takes the arrangement's changes, and close it before they return.

  // A scene clip of the scene's length on a scene track, selected; null (nothing changed) for
  // no scene or a track of another type. With insert, the later clips move out of its way.
  Clip* AddSceneClip(Track& track, std::int32_t start, std::int32_t length, data::Id sceneId, bool insert,
                     bool moveSongAnchor);
  // An audio clip of the sample in the deck's slot, selected, with the mixing of the slot's
  // channel strip; null (logged) when the deck, slot or sample is missing or the clip fails.
  Clip* AddAudioClipFromSourceDeck(Track& track, std::int32_t start, int sampleIndex, data::Id sourceDeckId,
                                   bool insert);
  // An audio clip playing a copy of the source sample; an "Endless" copy gets a concrete end.
  Clip* AddAudioClip(Track& track, std::int32_t start, std::int32_t length, audio::model::Sample& sourceSample,
                     SourceDeck& deck, bool insert, bool moveSongAnchor, bool select, bool skipOverlapResolution);
  // A clip (a copy of the template, when given) playing a copy of the source sample put into
  // the track channel's sampler, added to the track. (null, null) on failure (logged).
  std::pair<Clip*, audio::model::Sample*> CreateAudioClip(Track& track, audio::model::Sample& sourceSample,
                                                          SourceDeck& deck, std::int32_t start, std::int32_t length,
                                                          Clip* templateClip, bool skipOverlapResolution);
  // The length in ticks of a clip of the sample in the deck's slot at the project's tempo; 0
  // when something is missing.
  std::int32_t GetAudioClipLengthTicks(const SourceDeck& deck, int sampleIndex) const;
  // A copy of the clip at the start on a track of the same type, placed without regard to the
  // clips there (the caller resolves overlaps); an audio copy has its own copy of the sample.
  // Null (logged) on failure.
  Clip* CopyClipToTrack(Clip& clip, Track& sourceTrack, Track& destinationTrack, std::int32_t start);

  // The body of "MoveSelectedClips" (copy false) and "CopySelectedClips" (copy true): places
  // the selection at "position_ticks", keeping its layout, on the tracks "track_offset" view
  // positions away (scene clips keep their track); every clip and destination is checked
  // before anything changes, and overlaps are resolved once all clips are placed.
  data::CommandResponse MoveOrCopySelectedClips(const data::DataCommand& command, bool copy);

 private:
  void AddValues();
  data::CommandResponse HandlePlay(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRecord(const data::DataCommand& command, const data::CallerID& caller);
  // Calls the transport's operation with the command's flag.
  data::CommandResponse RunTransport(const data::DataCommand& command, const char* flagName, const char* missingText,
                                     void (TransportInterface::*operation)(bool));
  data::CommandResponse HandleSetProjectedClipLength(const data::DataCommand& command, const data::CallerID& caller);
  // The selected identifiers as clips; empty when one of them is no clip.
  std::vector<Clip*> GetSelectedClipsIfAllExist() const;
  // Whether a note of the scene starts within [relativeStart, relativeEnd].
  bool SceneHasNoteIn(data::Id sceneId, std::int64_t relativeStart, std::int64_t relativeEnd) const;
  data::CommandResponse HandleStartClipsEdit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleEndClipsEdit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAddClip(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleMoveSelectedClips(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleCopySelectedClips(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleResizeClipFromStart(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleResizeClipFromEnd(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleResizeClipRegion(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleCancelPendingClipChanges(const data::DataCommand& command, const data::CallerID& caller);
  // The audio track an audio clip dropped on the track goes to, or the refusal.
  std::pair<Track*, std::optional<data::CommandResponse>> FindAudioClipTrack(std::int32_t trackId) const;
  // The clip named by "clip_id" for a resize, or the refusal.
  std::pair<Clip*, std::optional<data::CommandResponse>> FindClipToResize(std::int32_t clipId) const;
  // Takes and puts back the view state of a clips edit.
  void SaveEditViewState();
  void RestoreEditViewState();
  // The track sounds: its channel's mute and solo node neither mutes it nor solos it out.
  bool IsTrackAudible(const Track& track) const;

  data::DataValue<double>* length_ = nullptr;
  data::DataValue<data::BatchCount>* clipsBatchCount_ = nullptr;
  data::DataValue<data::BatchCount>* clipSelectionBatchCount_ = nullptr;
  data::DataValue<ClipsEditType>* clipsEditMode_ = nullptr;
  data::DataValue<double>* songAnchorPosition_ = nullptr;
  data::DataValue<std::unordered_set<data::Id>>* selectedClips_ = nullptr;
  data::DataValue<std::vector<data::Id>>* trackViewOrder_ = nullptr;
  // The clips edit's raise of "ClipsBatchCount" while an edit is open.
  std::unique_ptr<BatchHold> clipsEditHold_;
  // The clips edit's undo action, or -1.
  int clipsEditActionId_ = -1;
  // The view state that a gesture's clip operations change without recording it for undo:
  // taken when an edit opens, put back when it is cancelled.
  struct EditViewState {
    std::unordered_set<data::Id> selectedClips;
    double songAnchorPosition = 0.0;
    data::Id selectedTrackId;
    data::Id displayedClipId;
  };
  EditViewState clipsEditViewState_;
};

// Makes room for material of the length inserted at the position: every clip of the tracks
// that starts at or after it moves later by the length rounded up to whole beats.
void ShiftClipsForInsert(std::int32_t position, std::int32_t length, const std::vector<Track*>& tracks);

}  // namespace velmor::tidewheel::model
