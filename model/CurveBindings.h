#pragma once

#include <optional>

#include "velmor/data/CallerID.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

class CurveSequence;
class DeckChannel;
class Pattern;
class Project;
class SequenceBinding;

// The steps by which the project's curve operations and scene commands tie curves into
// patterns. Main thread.

// A new binding of the sequence to the target node (values set with the caller), appended to
// the pattern; null when the pattern refused it.
SequenceBinding* AppendBinding(data::DataGroup& pattern, data::Id sequenceId, data::Id targetId,
                               const data::CallerID* caller);

// Binds the idle curve of the value to the node in every pattern of the deck channel, in
// every scene, that has no parameter curve of the value bound; the excepted pattern is left
// alone. Nothing for the invalid channel.
void BindIdleCurveWhereUnbound(Project& project, data::Id channelId, data::Id valueId, data::Id idleId, data::Id nodeId,
                               const Pattern* except, const data::CallerID* caller);

// A deep copy of the curve, retargeted when a target is given, appended to the project with
// the caller while its key-frame batch counter is raised. The copy, or null.
CurveSequence* AppendCurveCopy(Project& project, CurveSequence& curve, std::optional<data::Id> target,
                               const data::CallerID* caller);

// Forgets the sequence in every scene, then removes it from the project with the caller.
void RemoveSequenceEverywhere(Project& project, data::DataGroup& sequence, const data::CallerID* caller);

// Lowers a deck channel's "Armed" while it lives and raises it again after, when it was raised
// and the channel still exists.
class ArmedLowered {
 public:
  ArmedLowered(DeckChannel* channel, const data::CallerID* caller);
  ~ArmedLowered();
  ArmedLowered(const ArmedLowered&) = delete;
  ArmedLowered& operator=(const ArmedLowered&) = delete;

  // The channel's identifier, or the invalid one without a channel.
  data::Id ChannelId() const { return channelId_; }

 private:
  std::weak_ptr<data::DataGroup::Lifetime> channel_;
  data::Id channelId_;
  bool wasArmed_ = false;
  const data::CallerID* caller_;
};

}  // namespace velmor::tidewheel::model
