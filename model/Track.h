#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/Navigation.h"
#include "model/TrackType.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class Clip;
class CurveSequence;
class TrackChannel;

// One track of the arrangement: its clips (no two of them overlap), the clips being recorded
// into it and the automation curves of its channel's parameters. A scene track holds scene
// clips, an audio track audio clips, the master track none. Main thread only.
class Track : public data::DataGroup {
 public:
  Track();
  ~Track() override;

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<TrackType>& Type() const { return *type_; }
  data::DataValue<data::Id>& TrackChannelId() const { return *trackChannelId_; }
  data::DataValue<std::int32_t>& InitialClipPosition() const { return *initialClipPosition_; }
  data::DataValue<bool>& AddInitialClip() const { return *addInitialClip_; }
  data::DataValue<data::Id>& SelectedAudioDeckId() const { return *selectedAudioDeckId_; }

  // A new parameter curve for the value with that identifier, appended to the track; null when
  // the track refused it.
  CurveSequence* AddCurveSequence(data::Id parameterId);
  // Makes room for a clip placed over [start, start + length): clips inside it go, a scene
  // track loses every clip it overlaps, an audio track trims the clips it overlaps and splits
  // one that spans it, through a copy made by the arrangement. False only when that copy fails
  // (logged); the clips removed and trimmed before stay so.
  bool ResolveOverlaps(Clip& newClip);
  // Unless skipped, resolves the overlaps for the clip; then inserts it among the clips. The
  // clip, now owned by the track; null for a null clip or when the insertion was refused.
  Clip* AddClip(std::unique_ptr<Clip> clip, bool skipOverlapResolution);
  // The other clip with the greatest start below the clip's; the first in child order on a
  // tie; null when there is none.
  Clip* GetPreviousClip(const Clip& clip) const;
  Clip* GetClip(int index) const;
  int ClipCount() const;
  // A deep copy of the track for a copy of its channel, owned by the caller and inserted
  // nowhere: bound to the channel, its audio clips to the samples at the same slots of the
  // channel's sampler, its curves to the channel's values at the same places. A curve whose
  // target cannot be found on the channel is left out (logged). Null without a group factory.
  std::unique_ptr<Track> Duplicate(const TrackChannel& channel);

 private:
  data::CommandResponse HandleAddParameterAutomation(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveParameterAutomation(const data::DataCommand& command, const data::CallerID& caller);
  // Binds the copy's clips to the samples at the same slots of the channel's sampler.
  void RebindClipSamples(Track& copy, const TrackChannel& channel) const;
  // Points the copy's curves at the same values of the channel; drops those it cannot.
  void RetargetCurves(Track& copy, const TrackChannel& channel) const;

  data::DataValue<std::string>* name_;
  data::DataValue<TrackType>* type_;
  data::DataValue<data::Id>* trackChannelId_;
  data::DataValue<std::int32_t>* initialClipPosition_;
  data::DataValue<bool>* addInitialClip_;
  data::DataValue<data::Id>* selectedAudioDeckId_;
};

// The "clip" children of a track, in child order, as a view and as a new vector.
ChildRange<Clip> ClipChildren(const data::DataGroup& group);
std::vector<Clip*> GetClips(const data::DataGroup& group);
// The "track" children of an arrangement, in child order.
std::vector<Track*> GetTracks(const data::DataGroup& group);
// A deep copy of the clip made by the factory, owned by the caller and inserted nowhere; null
// when the factory makes no clip.
std::unique_ptr<Clip> CloneClip(Clip& clip, data::DataGroupFactory& factory);

}  // namespace velmor::tidewheel::model
