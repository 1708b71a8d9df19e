#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "model/Arrangement.h"
#include "model/BatchHold.h"
#include "model/Clip.h"
#include "model/ClipTicks.h"
#include "model/CommandParameters.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Track.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

// Moving, copying and resizing clips.

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

// One selected clip on its way: where it is and where it goes.
struct MoveEntry {
  Clip* clip;
  data::Id clipId;
  Track* ownTrack;
  Track* destination;
  std::int32_t start;
  // Observers called while clips move may remove clips and tracks.
  std::vector<std::weak_ptr<data::DataGroup::Lifetime>> alive;

  bool IsAlive() const {
    return std::none_of(alive.begin(), alive.end(), [](const auto& lifetime) { return lifetime.expired(); });
  }
};

void ResetUnconstrainedEnd(Clip& clip) {
  clip.UnconstrainedSourceAudioEnd().Set(clip.UnconstrainedSourceAudioEnd().GetDefault(), nullptr);
}

bool IsReversed(const audio::model::Sample& sample) {
  const auto* reverse = data::GetTypedValue<bool>(sample, "Reverse");
  return reverse != nullptr && reverse->Get();
}

}  // namespace

CommandResponse Arrangement::HandleMoveSelectedClips(const DataCommand& command, const CallerID&) {
  return MoveOrCopySelectedClips(command, false);
}

CommandResponse Arrangement::HandleCopySelectedClips(const DataCommand& command, const CallerID&) {
  return MoveOrCopySelectedClips(command, true);
}

CommandResponse Arrangement::MoveOrCopySelectedClips(const DataCommand& command, bool copy) {
  Project* project = FindProjectAncestor(*this);
  const auto alive = GetLifetime();
  // Released in reverse order: the selection's counter first.
  BatchHold clipsHold(*clipsBatchCount_);
  BatchHold selectionHold(*clipSelectionBatchCount_);
  if (alive.expired()) return CommandResponse{};
  const auto position = DoubleParameter(command, "position_ticks");
  if (!position) return CommandResponse::InvalidCommand("'position_ticks' for a move operation must be specified");
  const std::int32_t offset = IntParameter(command, "track_offset").value_or(0);
  const bool insert = BoolParameter(command, "insert").value_or(false);
  const std::unordered_set<data::Id> selected = selectedClips_->Get();
  const std::vector<data::Id> ids(selected.begin(), selected.end());

  // Everything is checked before anything changes.
  std::vector<std::pair<Clip*, Track*>> clips;
  std::vector<int> viewIndices;
  for (const data::Id id : ids) {
    auto* clip = FindAs<Clip>(GetRegistry(), id);
    if (clip == nullptr) return CommandResponse::InvalidCommand("Selected clip does not exist");
    auto* track = dynamic_cast<Track*>(clip->GetParent());
    if (track == nullptr) return CommandResponse::InvalidCommand("Cannot move a clip that is not a child of a track");
    clips.emplace_back(clip, track);
    if (const int index = GetTrackViewIndex(*track); index != 0) viewIndices.push_back(index);
  }
  const int clampedOffset = ClampTrackOffset(offset, viewIndices);
  const std::vector<data::Id>& order = trackViewOrder_->Get();
  double earliest = length_->Get();
  std::int64_t latest = 0;
  std::vector<MoveEntry> entries;
  for (const auto& [clip, track] : clips) {
    earliest = std::min(earliest, static_cast<double>(clip->Start().Get()));
    latest = std::max(latest, clip->End());
    Track* destination = track;
    if (track->Type().Get() != TrackType::SCENE && clampedOffset != 0) {
      const int own = GetTrackViewIndex(*track);
      const std::int64_t target = std::int64_t{own} + clampedOffset;
      const bool inView = own >= 1 && target >= 1 && target < static_cast<std::int64_t>(order.size());
      destination = inView ? FindAs<Track>(GetRegistry(), order[static_cast<std::size_t>(target)]) : nullptr;
      if (destination == nullptr)
        return CommandResponse::InvalidCommand("Move command specifies invalid destination track");
    }
    entries.push_back({clip,
                       clip->GetId(),
                       track,
                       destination,
                       clip->Start().Get(),
                       {clip->GetLifetime(), track->GetLifetime(), destination->GetLifetime()}});
  }
  const double span = static_cast<double>(latest) - earliest;
  if (project == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Arrangement should always be a child of project";
    return CommandResponse::InvalidCommand("Arrangement is not a child of project, command cannot continue");
  }
  auto* displayedValue = data::GetTypedValue<data::Id>(*project, "DisplayedAudioClipIdOfClipView");
  const data::Id displayed = displayedValue != nullptr ? displayedValue->Get() : data::Id{};
  if (clampedOffset != 0 && !copy && !entries.empty()) selectedClips_->Set({}, nullptr);

  std::unordered_set<data::Id> newSelection;
  Clip* newDisplayed = nullptr;
  Track* newDisplayedTrack = nullptr;
  std::weak_ptr<data::DataGroup::Lifetime> displayedAlive;
  std::set<Track*> shifted;
  for (MoveEntry& entry : entries) {
    if (alive.expired()) return CommandResponse{};
    if (!entry.IsAlive()) return CommandResponse::InvalidCommand("Failed to move or copy a clip in the selection");
    const std::int32_t newStart = TruncateTicks(*position + (entry.start - earliest));
    if (insert && span > 0.0 && shifted.insert(entry.destination).second) {
      ShiftClipsForInsert(TruncateTicks(*position), TruncateTicks(span), {entry.destination});
    }
    Clip* result = nullptr;
    if (copy || entry.destination != entry.ownTrack) {
      result = CopyClipToTrack(*entry.clip, *entry.ownTrack, *entry.destination, newStart);
      // The original goes only once its copy stands on the destination.
      if (!copy && result != nullptr) entry.ownTrack->RemoveChild(entry.clip, nullptr);
    } else {
      if (Clip* previous = entry.ownTrack->GetPreviousClip(*entry.clip)) ResetUnconstrainedEnd(*previous);
      entry.clip->Start().Set(newStart, nullptr);
      ResetUnconstrainedEnd(*entry.clip);
      result = entry.clip;
    }
    if (result == nullptr) return CommandResponse::InvalidCommand("Failed to move or copy a clip in the selection");
    newSelection.insert(result->GetId());
    if (entry.clipId == displayed) {
      newDisplayed = result;
      newDisplayedTrack = entry.destination;
      displayedAlive = result->GetLifetime();
    }
    entry.clip = result;
    entry.alive = {result->GetLifetime(), entry.destination->GetLifetime()};
  }
  // Only now, with every clip in place, so that the moved clips never trim one another.
  for (const MoveEntry& entry : entries) {
    if (alive.expired()) return CommandResponse{};
    if (entry.IsAlive()) entry.destination->ResolveOverlaps(*entry.clip);
  }
  if (alive.expired() || newSelection == selectedClips_->Get()) return CommandResponse{};
  selectedClips_->Set(newSelection, nullptr);
  if (newDisplayed != nullptr && !alive.expired() && !displayedAlive.expired()) {
    newDisplayedTrack->SelectedAudioDeckId().Set(newDisplayed->AudioDeckId().Get(), nullptr);
    if (auto* selectedTrack = data::GetTypedValue<data::Id>(*project, "SelectedTrackId")) {
      selectedTrack->Set(newDisplayedTrack->GetId(), nullptr);
    }
    if (displayedValue != nullptr) displayedValue->Set(newDisplayed->GetId(), nullptr);
  }
  return CommandResponse{};
}

std::pair<Clip*, std::optional<CommandResponse>> Arrangement::FindClipToResize(std::int32_t clipId) const {
  auto* clip = FindAs<Clip>(GetRegistry(), clipId);
  if (clip == nullptr) {
    return {nullptr,
            CommandResponse::InvalidCommand("The id of the clip we want to resize does not point to a valid clip")};
  }
  if (dynamic_cast<Track*>(clip->GetParent()) == nullptr) {
    return {nullptr,
            CommandResponse::InvalidCommand("The clip we are attempting to resize is not the child of a track")};
  }
  // Only audio clips have audio to trim.
  if (clip->AudioDeckId().Get() == data::Id{}) {
    return {nullptr, CommandResponse::InvalidCommand("The clip we are attempting to resize is not an audio clip")};
  }
  return {clip, std::nullopt};
}

CommandResponse Arrangement::HandleResizeClipFromStart(const DataCommand& command, const CallerID&) {
  const auto clipId = IntParameter(command, "clip_id");
  if (!clipId) return CommandResponse::InvalidCommand("The id of the clip to resize must be specified");
  const auto start = IntParameter(command, "start");
  if (!start) return CommandResponse::InvalidCommand("A new clip start position must be specified");
  auto [clip, refusal] = FindClipToResize(*clipId);
  if (refusal) return *refusal;
  auto* track = static_cast<Track*>(clip->GetParent());
  const auto alive = clip->GetLifetime();
  clip->SetStartKeepingEnd(*start);
  if (alive.expired()) return CommandResponse{};
  track->ResolveOverlaps(*clip);
  if (alive.expired()) return CommandResponse{};
  if (Clip* previous = track->GetPreviousClip(*clip)) ResetUnconstrainedEnd(*previous);
  return CommandResponse{};
}

CommandResponse Arrangement::HandleResizeClipFromEnd(const DataCommand& command, const CallerID&) {
  const auto clipId = IntParameter(command, "clip_id");
  if (!clipId) return CommandResponse::InvalidCommand("The id of the clip to resize must be specified");
  const auto length = IntParameter(command, "length");
  if (!length) return CommandResponse::InvalidCommand("A new clip length must be specified");
  auto [clip, refusal] = FindClipToResize(*clipId);
  if (refusal) return *refusal;
  auto* track = static_cast<Track*>(clip->GetParent());
  const auto alive = clip->GetLifetime();
  clip->SetLength(*length);
  if (!alive.expired()) track->ResolveOverlaps(*clip);
  return CommandResponse{};
}

CommandResponse Arrangement::HandleResizeClipRegion(const DataCommand& command, const CallerID&) {
  const auto clipId = IntParameter(command, "clip_id");
  if (!clipId) return CommandResponse::InvalidCommand("The id of the clip to resize must be specified");
  const auto start = DoubleParameter(command, "start_position");
  if (!start) return CommandResponse::InvalidCommand("A new start position must be specified");
  const auto end = DoubleParameter(command, "end_position");
  if (!end) return CommandResponse::InvalidCommand("A new end position must be specified");
  auto [clip, refusal] = FindClipToResize(*clipId);
  if (refusal) return *refusal;
  audio::model::Sample* sample = clip->GetSample();
  if (sample == nullptr) return CommandResponse::InvalidCommand("The clip we are attempting to resize has no sample");
  auto* track = static_cast<Track*>(clip->GetParent());
  // The start never passes the end on the way.
  const double currentEnd = sample->EndPosition().Get();
  const bool endFirst = IsReversed(*sample) ? currentEnd > *start : *start > currentEnd;
  const auto alive = clip->GetLifetime();
  if (endFirst) {
    sample->EndPosition().Set(*end, nullptr);
    clip->SourceAudioEnd().Set(*end, nullptr);
    sample->StartPosition().Set(*start, nullptr);
    clip->SourceAudioStart().Set(*start, nullptr);
  } else {
    sample->StartPosition().Set(*start, nullptr);
    clip->SourceAudioStart().Set(*start, nullptr);
    sample->EndPosition().Set(*end, nullptr);
    clip->SourceAudioEnd().Set(*end, nullptr);
  }
  if (alive.expired()) return CommandResponse{};
  clip->Length().Set(clip->GetSourceLengthInTicks(), nullptr);
  ResetUnconstrainedEnd(*clip);
  if (!alive.expired()) track->ResolveOverlaps(*clip);
  return CommandResponse{};
}

CommandResponse Arrangement::HandleCancelPendingClipChanges(const DataCommand& command, const CallerID&) {
  const auto clipId = IntParameter(command, "clip_id");
  if (!clipId) return CommandResponse::InvalidCommand("The id of the clip to end resizing must be specified");
  auto* clip = FindAs<Clip>(GetRegistry(), *clipId);
  if (clip == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Invalid clip id";
    return CommandResponse{};
  }
  if (dynamic_cast<Track*>(clip->GetParent()) == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Clip is not on a track";
    return CommandResponse{};
  }
  const auto alive = clip->GetLifetime();
  clip->PendingStart().Set(clip->Start().Get(), nullptr);
  if (!alive.expired()) clip->PendingLength().Set(clip->Length().Get(), nullptr);
  audio::model::Sample* sample = alive.expired() ? nullptr : clip->GetSample();
  if (sample == nullptr) return CommandResponse{};
  clip->SourceAudioStart().Set(sample->StartPosition().Get(), nullptr);
  if (!alive.expired()) clip->SourceAudioEnd().Set(sample->EndPosition().Get(), nullptr);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
