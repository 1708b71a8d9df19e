#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/Clip.h"
#include "model/CommandParameters.h"
#include "model/Project.h"
#include "model/Recording.h"
#include "model/SidechainInputs.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "model/UniqueName.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

constexpr int kStereo = 2;

// The audio track a remove or duplicate command names, with what it needs around it. Every
// test is made before either command changes anything, so that a refusal leaves the project
// as it was.
struct AudioTrackTarget {
  Track* track = nullptr;
  Arrangement* arrangement = nullptr;
  AudioGraph* graph = nullptr;
  AudioTrackChannel* channel = nullptr;
};

std::optional<CommandResponse> FindAudioTrackTarget(const Project& project, const DataCommand& command,
                                                    const char* wrongTypeText, AudioTrackTarget& target) {
  const auto id = IntParameter(command, "id");
  if (!id) return Refuse("Missing parameter \"id\"");
  const data::DataRegistry* registry = project.GetRegistry();
  if (registry == nullptr) return Refuse("No data registry");
  target.track = FindAs<Track>(registry, data::Id(*id));
  if (target.track == nullptr) return Refuse("Track ID does not refer to a track");
  if (target.track->Type().Get() != TrackType::AUDIO) return Refuse(wrongTypeText);
  target.arrangement = project.GetArrangement();
  if (target.arrangement == nullptr) return Refuse("No arrangement");
  target.graph = project.GetAudioGraph();
  if (target.graph == nullptr) return Refuse("No audio graph");
  target.channel = FindAs<AudioTrackChannel>(registry, target.track->TrackChannelId().Get());
  if (target.channel == nullptr) return Refuse("Audio track channel ID does not refer to an audio track channel");
  return std::nullopt;
}

// The clips of the copy at the places of the source's selected clips; clips selected on other
// tracks are left out.
std::unordered_set<data::Id> MapSelection(const std::unordered_set<data::Id>& selected, const Track& source,
                                          const Track& copy) {
  const std::vector<Clip*> sourceClips = GetClips(source);
  const std::vector<Clip*> copiedClips = GetClips(copy);
  std::unordered_set<data::Id> mapped;
  for (std::size_t i = 0; i < sourceClips.size() && i < copiedClips.size(); ++i) {
    if (selected.contains(data::Id(sourceClips[i]->GetId()))) mapped.insert(data::Id(copiedClips[i]->GetId()));
  }
  return mapped;
}

void InsertIntoViewOrder(Arrangement& arrangement, const Track& after, const Track& inserted) {
  std::vector<data::Id> order = arrangement.TrackViewOrder().Get();
  auto place = std::find(order.begin(), order.end(), data::Id(after.GetId()));
  if (place == order.end()) {
    VELMOR_LOG_ERROR(Model) << "The track being duplicated was not found in the view order";
  } else {
    ++place;
  }
  order.insert(place, data::Id(inserted.GetId()));
  arrangement.TrackViewOrder().Set(std::move(order), nullptr);
}

// The first clip of the track that holds the tick, or null.
Clip* FindClipAt(const Track& track, std::int32_t tick) {
  for (Clip* clip : ClipChildren(track)) {
    const std::int64_t start = clip->Start().Get();
    if (start <= tick && tick < start + clip->Length().Get()) return clip;
  }
  return nullptr;
}

}  // namespace

void Project::AddAudioTrackCommands() {
  AddCommand("RemoveAudioTrack", "Removes an audio track, selecting the preceding track if it's selected",
             "id-command-track-remove-audio", &Project::HandleRemoveAudioTrack);
  AddCommand("DuplicateAudioTrack",
             "Duplicates an audio track, putting it after the duplicated track and selecting it",
             "id-command-track-duplicate-audio", &Project::HandleDuplicateAudioTrack);
  AddCommand("SplitAudioClip",
             "Splits an audio clip into two clips, where the first clip references the existing cue and the new clip "
             "references a new cue",
             &Project::HandleSplitAudioClip);
}

Track* Project::GetSelectedTrack() const {
  const auto* selected = data::GetTypedValue<data::Id>(*this, "SelectedTrackId");
  return selected != nullptr ? FindAs<Track>(GetRegistry(), selected->Get()) : nullptr;
}

void Project::SetUniqueTrackName(Track& track, const std::string& desired) const {
  std::unordered_set<std::string> taken;
  if (const Arrangement* arrangement = GetArrangement()) {
    for (const Track* other : arrangement->Tracks()) {
      if (other != &track && other->Type().Get() == TrackType::AUDIO) taken.insert(other->Name().Get());
    }
  }
  track.Name().Set(MakeUniqueName(desired, taken), nullptr);
}

CommandResponse Project::HandleRemoveAudioTrack(const DataCommand& command, const CallerID& caller) {
  AudioTrackTarget target;
  if (auto refusal = FindAudioTrackTarget(*this, command, "Only audio tracks can be removed", target)) {
    return *refusal;
  }
  const auto channelAlive = target.channel->GetLifetime();
  target.arrangement->RemoveTrack(*target.track);
  // Observers of the removal may have taken the channel with it.
  if (!channelAlive.expired()) target.graph->RemoveChild(target.channel, &caller);
  return CommandResponse{};
}

CommandResponse Project::HandleDuplicateAudioTrack(const DataCommand& command, const CallerID& caller) {
  AudioTrackTarget target;
  if (auto refusal = FindAudioTrackTarget(*this, command, "Only audio tracks can be duplicated", target)) {
    return *refusal;
  }
  audio::model::AudioInput* input = GetAudioInput(*target.graph);
  MasterChannel* master = GetMasterChannel(*target.graph);
  if (input == nullptr || master == nullptr || GetFactory() == nullptr) {
    return Refuse("The duplicate audio track channel could not be created");
  }
  // A copy of a channel without a sampler has none either: refused before anything is made.
  if (GetSampler(*target.channel) == nullptr) return Refuse("The duplicate audio track channel has no track sampler");

  std::unique_ptr<data::DataGroup> copied = DeepCopy(*target.channel, *GetFactory());
  if (dynamic_cast<AudioTrackChannel*>(copied.get()) == nullptr) {
    return Refuse("The duplicate audio track channel could not be created");
  }
  std::unique_ptr<AudioTrackChannel> channelCopy(static_cast<AudioTrackChannel*>(copied.release()));
  if (auto* automatable = data::GetTypedValue<std::unordered_set<data::Id>>(*channelCopy, "AutomatableParameters")) {
    automatable->Set({}, nullptr);
  }
  auto* channel = static_cast<AudioTrackChannel*>(target.graph->InsertTrackChannel(std::move(channelCopy)));
  if (channel == nullptr) return Refuse("The duplicate audio track channel could not be created");
  const auto channelAlive = channel->GetLifetime();
  std::unique_ptr<Track> trackCopy = target.track->Duplicate(*channel);
  Track* track = trackCopy != nullptr ? AppendChild(*target.arrangement, std::move(trackCopy)) : nullptr;
  if (track == nullptr) {
    // Nothing of a failed duplicate stays behind.
    if (!channelAlive.expired()) target.graph->RemoveChild(channel, &caller);
    return Refuse("The duplicate audio track channel could not be created");
  }
  if (channelAlive.expired()) return Refuse("The duplicate audio track channel could not be created");
  audio::model::ConnectNodes(*input, *channel, audio::model::ConnectionType::Audio, kStereo, {});
  audio::model::ConnectNodes(*channel, *master, audio::model::ConnectionType::Audio, kStereo, {});
  if (ChannelStrip* strip = GetChannelStrip(*channel, 0)) RestoreSidechainInputs(*strip);
  SetUniqueTrackName(*track, track->Name().Get());

  Arrangement& arrangement = *target.arrangement;
  arrangement.SelectedClips().Set(MapSelection(arrangement.SelectedClips().Get(), *target.track, *track), nullptr);
  if (!arrangement.SelectedClips().Get().empty()) arrangement.MoveSongAnchorToSelection();
  InsertIntoViewOrder(arrangement, *target.track, *track);
  return CommandResponse{};
}

CommandResponse Project::HandleSplitAudioClip(const DataCommand&, const CallerID&) {
  if (!SplitAudioClipAtSongAnchor()) return Refuse("Failed to split audio clip");
  return CommandResponse{};
}

bool Project::SplitAudioClipAtSongAnchor() {
  Arrangement* arrangement = GetArrangement();
  if (arrangement == nullptr) {
    VELMOR_LOG_ERROR(Model) << "No arrangement";
    return false;
  }
  if (arrangement->ClipsEditMode().Get() != Arrangement::ClipsEditType::NONE) {
    VELMOR_LOG_ERROR(Model) << "A clip edit is already in progress";
    return false;
  }
  Track* track = GetSelectedTrack();
  if (track == nullptr || track->Type().Get() != TrackType::AUDIO) {
    VELMOR_LOG_ERROR(Model) << "No selected audio track";
    return false;
  }
  if (FindAs<AudioTrackChannel>(GetRegistry(), track->TrackChannelId().Get()) == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Track specifies invalid Audio Track Channel";
    return false;
  }
  const auto split = static_cast<std::int32_t>(arrangement->SongAnchorPosition().Get());
  Clip* clip = FindClipAt(*track, split);
  if (clip == nullptr || clip->Start().Get() == split) {
    VELMOR_LOG_ERROR(Model) << "No clip to split";
    return false;
  }
  const AudioGraph* graph = GetAudioGraph();
  const std::vector<std::int32_t> allowed{graph != nullptr ? graph->GetId() : -1};
  if (!arrangement->StartClipsEdit(Arrangement::ClipsEditType::CUE_SIZE, allowed, "id-command-split-clip")) {
    VELMOR_LOG_ERROR(Model) << "Failed to start clip edit";
    return false;
  }
  Clip* copy = arrangement->CopyClipToTrack(*clip, *track, *track, clip->Start().Get());
  if (copy == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Failed to make a copy of the clip that's being split.";
    arrangement->EndClipsEdit(true);
    return false;
  }
  copy->SetStartKeepingEnd(split);
  clip->SetLength(split - clip->Start().Get());
  arrangement->SelectedClips().Set({data::Id(copy->GetId())}, nullptr);
  arrangement->EndClipsEdit(true);
  return true;
}

}  // namespace velmor::tidewheel::model
