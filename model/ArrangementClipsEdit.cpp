#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "model/Arrangement.h"
#include "model/AudioClipPlaybackParameters.h"
#include "model/AudioGraph.h"
#include "model/BatchHold.h"
#include "model/ChannelStrip.h"
#include "model/Clip.h"
#include "model/ClipTicks.h"
#include "model/CommandParameters.h"
#include "model/Decks.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "model/UsageEvents.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

// Clips edits, and the adding and copying of clips.

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

constexpr char kClipAddTitle[] = "id-command-clip-add";

// Opens the adding operation's own undo action unless an open one takes the arrangement's
// changes; the action ends with the scope.
void BeginOwnAction(data::ScopedAction& action, const Arrangement& arrangement) {
  if (data::ActionList* list = arrangement.GetRecordingList()) {
    action.BeginUnlessAllowed(*list, arrangement.GetId(), kClipAddTitle);
  }
}

void ReportSceneAddedToSongView() {
  analytics::SendEvent(analytics::category::kSongView, "Add Scene To Song View", "Scene added to song view",
                       analytics::kNoValue);
}

double ProjectBpm(const Project& project) {
  const auto* bpm = data::GetTypedValue<double>(project, "BPM");
  return bpm != nullptr ? bpm->Get() : 0.0;
}

// A sample marked endless plays to the end of its file (to its start when reversed).
void GiveEndlessSampleAnEnd(audio::model::Sample& sample) {
  auto* endless = data::GetTypedValue<bool>(sample, "Endless");
  if (endless == nullptr || !endless->Get()) return;
  endless->Set(false, nullptr);
  const auto* reverse = data::GetTypedValue<bool>(sample, "Reverse");
  const auto* fileLength = data::GetTypedValue<double>(sample, "SourceFileLength");
  const bool reversed = reverse != nullptr && reverse->Get();
  sample.EndPosition().Set(reversed || fileLength == nullptr ? 0.0 : fileLength->Get(), nullptr);
}

}  // namespace

void ShiftClipsForInsert(std::int32_t position, std::int32_t length, const std::vector<Track*>& tracks) {
  const std::int64_t beats = length > 0 ? (std::int64_t{length} + kTicksPerBeat - 1) / kTicksPerBeat : 0;
  const std::int64_t shift = beats * kTicksPerBeat;
  if (shift == 0) return;
  for (Track* track : tracks) {
    // Setting a start calls out: the clips are taken first.
    for (Clip* clip : GetClips(*track)) {
      if (clip->Start().Get() >= position) clip->Start().Set(ClampTicks(clip->Start().Get() + shift), nullptr);
    }
  }
}

bool Arrangement::StartClipsEdit(ClipsEditType mode, const std::vector<std::int32_t>& allowedIds,
                                 const std::string& actionTitle) {
  if (clipsEditMode_->Get() != ClipsEditType::NONE) {
    VELMOR_LOG_ERROR(Model) << "Attempt to start a clips edit while another clips edit is already in progress.";
  }
  if (clipsEditHold_ || clipsEditActionId_ != -1) return false;
  SaveEditViewState();
  data::ActionList* list = GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr;
  clipsEditActionId_ = list != nullptr ? list->BeginAction(std::string()) : -1;
  clipsEditHold_ = std::make_unique<BatchHold>(*clipsBatchCount_);
  clipsEditMode_->Set(mode, nullptr);
  if (clipsEditActionId_ == -1) return true;
  std::vector<std::int32_t> allowed;
  const auto* project = dynamic_cast<const Project*>(GetParent());
  const AudioGraph* graph = project != nullptr ? project->GetAudioGraph() : nullptr;
  if (mode == ClipsEditType::CUE_TEMPO && graph != nullptr) {
    for (const AudioTrackChannel* channel : AudioTrackChannelChildren(*graph)) {
      if (const auto* sampler = GetSampler(*channel)) allowed.push_back(sampler->GetId());
    }
  }
  allowed.push_back(GetId());
  allowed.insert(allowed.end(), allowedIds.begin(), allowedIds.end());
  list->SetAllowedDataIds(clipsEditActionId_, std::move(allowed));
  if (!actionTitle.empty()) list->SetActionTitle(clipsEditActionId_, actionTitle);
  return true;
}

void Arrangement::EndClipsEdit(bool commit) {
  if (clipsEditMode_->Get() == ClipsEditType::NONE) {
    VELMOR_LOG_ERROR(Model) << "Attempt to end a clips edit while there is no clips edit in progress.";
  }
  const auto alive = GetLifetime();
  clipsEditMode_->Set(ClipsEditType::NONE, nullptr);
  if (alive.expired()) return;
  clipsEditHold_.reset();
  if (alive.expired()) return;
  const int actionId = std::exchange(clipsEditActionId_, -1);
  data::ActionList* list = GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr;
  if (actionId == -1 || list == nullptr) return;
  // Closing an action takes no notice of a suspended list, so a commit happens even then.
  if (commit) {
    list->EndAction(actionId);
    return;
  }
  list->CancelAction(actionId);
  if (!alive.expired()) RestoreEditViewState();
}

void Arrangement::SaveEditViewState() {
  const auto* project = dynamic_cast<const Project*>(GetParent());
  const auto* selectedTrack = project != nullptr ? data::GetTypedValue<data::Id>(*project, "SelectedTrackId") : nullptr;
  const auto* displayed =
      project != nullptr ? data::GetTypedValue<data::Id>(*project, "DisplayedAudioClipIdOfClipView") : nullptr;
  clipsEditViewState_ = {selectedClips_->Get(), songAnchorPosition_->Get(),
                         selectedTrack != nullptr ? selectedTrack->Get() : data::Id{},
                         displayed != nullptr ? displayed->Get() : data::Id{}};
}

void Arrangement::RestoreEditViewState() {
  const EditViewState state = clipsEditViewState_;
  const auto alive = GetLifetime();
  if (selectedClips_->Get() != state.selectedClips) selectedClips_->Set(state.selectedClips, nullptr);
  if (!alive.expired()) songAnchorPosition_->Set(state.songAnchorPosition, nullptr);
  auto* project = alive.expired() ? nullptr : dynamic_cast<Project*>(GetParent());
  if (project == nullptr) return;
  const auto projectAlive = project->GetLifetime();
  if (auto* selectedTrack = data::GetTypedValue<data::Id>(*project, "SelectedTrackId")) {
    selectedTrack->Set(state.selectedTrackId, nullptr);
  }
  if (projectAlive.expired()) return;
  if (auto* displayed = data::GetTypedValue<data::Id>(*project, "DisplayedAudioClipIdOfClipView")) {
    displayed->Set(state.displayedClipId, nullptr);
  }
}

Clip* Arrangement::AddSceneClip(Track& track, std::int32_t start, std::int32_t length, data::Id sceneId, bool insert,
                                bool moveSongAnchor) {
  if (sceneId == data::Id{} || track.Type().Get() != TrackType::SCENE) return nullptr;
  data::ScopedAction action;
  BeginOwnAction(action, *this);
  const auto alive = GetLifetime();
  Clip* added = nullptr;
  {
    BatchHold clips(*clipsBatchCount_);
    BatchHold selection(*clipSelectionBatchCount_);
    if (insert) ShiftClipsForInsert(start, length, {&track});
    auto clip = std::make_unique<Clip>();
    clip->Start().Set(start, nullptr);
    clip->Length().Set(length, nullptr);
    clip->SceneId().Set(sceneId, nullptr);
    added = alive.expired() ? nullptr : track.AddClip(std::move(clip), false);
    if (added != nullptr && !alive.expired()) {
      selectedClips_->Set({data::Id(added->GetId())}, nullptr);
      if (moveSongAnchor && !alive.expired()) MoveSongAnchorToSelection();
    }
  }
  ReportSceneAddedToSongView();
  return added;
}

std::int32_t Arrangement::GetAudioClipLengthTicks(const SourceDeck& deck, int sampleIndex) const {
  const audio::model::SamplerNode* sampler = GetSampler(deck);
  const audio::model::SampleSlot* slot = sampler != nullptr ? GetSampleSlot(*sampler, sampleIndex) : nullptr;
  const char* missing = sampler == nullptr            ? "Sampler node not found"
                        : slot == nullptr             ? "Sample slot not found"
                        : GetSample(*slot) == nullptr ? "Sample not found"
                                                      : nullptr;
  if (missing != nullptr) {
    VELMOR_LOG_ERROR(Model) << missing;
    return 0;
  }
  const Project* project = FindProjectAncestor(*this);
  if (project == nullptr) return 0;
  const std::uint32_t ticks = deck.GetPadLengthInTicks(sampleIndex, ProjectBpm(*project));
  return static_cast<std::int32_t>(std::min<std::uint32_t>(ticks, std::numeric_limits<std::int32_t>::max()));
}

Clip* Arrangement::AddAudioClipFromSourceDeck(Track& track, std::int32_t start, int sampleIndex, data::Id sourceDeckId,
                                              bool insert) {
  if (sampleIndex == -1 || sourceDeckId == data::Id{}) return nullptr;
  auto* deck = FindAs<SourceDeck>(GetRegistry(), sourceDeckId);
  const audio::model::SamplerNode* sampler = deck != nullptr ? GetSampler(*deck) : nullptr;
  const audio::model::SampleSlot* slot = sampler != nullptr ? GetSampleSlot(*sampler, sampleIndex) : nullptr;
  audio::model::Sample* sample = slot != nullptr ? GetSample(*slot) : nullptr;
  const char* missing = deck == nullptr      ? "Invalid source deck"
                        : sampler == nullptr ? "Source deck has no sampler child"
                        : slot == nullptr    ? "Invalid sample index"
                        : sample == nullptr  ? "Source sample does not exist"
                                             : nullptr;
  if (missing != nullptr) {
    VELMOR_LOG_ERROR(Model) << missing;
    return nullptr;
  }
  const std::int32_t length = GetAudioClipLengthTicks(*deck, sampleIndex);
  Clip* clip = AddAudioClip(track, start, length, *sample, *deck, insert, true, true, false);
  if (clip == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Failed to add audio clip";
    return nullptr;
  }
  auto* parameters = AppendChild(*clip, std::make_unique<AudioClipPlaybackParameters>());
  const std::vector<ChannelStrip*> strips = deck->GetChannelStrips();
  if (static_cast<std::size_t>(sampleIndex) >= strips.size()) {
    VELMOR_LOG_ERROR(Model) << "Sample index greater than number of source deck channel strips";
  } else if (parameters != nullptr) {
    parameters->CopyFromChannelStrip(*strips[static_cast<std::size_t>(sampleIndex)]);
  }
  return clip;
}

Clip* Arrangement::AddAudioClip(Track& track, std::int32_t start, std::int32_t length,
                                audio::model::Sample& sourceSample, SourceDeck& deck, bool insert, bool moveSongAnchor,
                                bool select, bool skipOverlapResolution) {
  data::ScopedAction action;
  BeginOwnAction(action, *this);
  const auto alive = GetLifetime();
  BatchHold clips(*clipsBatchCount_);
  if (insert) ShiftClipsForInsert(start, length, {&track});
  if (alive.expired()) return nullptr;
  const auto [clip, sample] = CreateAudioClip(track, sourceSample, deck, start, length, nullptr, skipOverlapResolution);
  if (clip == nullptr || sample == nullptr || alive.expired()) return nullptr;
  GiveEndlessSampleAnEnd(*sample);
  if (select && !alive.expired()) selectedClips_->Set({data::Id(clip->GetId())}, nullptr);
  if (moveSongAnchor && !alive.expired()) MoveSongAnchorToSelection();
  return clip;
}

std::pair<Clip*, audio::model::Sample*> Arrangement::CreateAudioClip(Track& track, audio::model::Sample& sourceSample,
                                                                     SourceDeck& deck, std::int32_t start,
                                                                     std::int32_t length, Clip* templateClip,
                                                                     bool skipOverlapResolution) {
  auto* channel = FindAs<AudioTrackChannel>(GetRegistry(), track.TrackChannelId().Get());
  if (channel == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Destination track specifies invalid Audio Track Channel";
    return {};
  }
  if (GetSampler(*channel) == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Destination Audio Track Channel has no sampler child";
    return {};
  }
  std::unique_ptr<Clip> clip;
  if (templateClip != nullptr) {
    if (GetFactory() == nullptr) {
      VELMOR_LOG_ERROR(Model) << "Missing data group factory";
      return {};
    }
    clip = CloneClip(*templateClip, *GetFactory());
    if (!clip) return {};
    clip->UnconstrainedSourceAudioEnd().Set(clip->UnconstrainedSourceAudioEnd().GetDefault(), nullptr);
  } else {
    clip = std::make_unique<Clip>();
  }
  const auto alive = GetLifetime();
  audio::model::Sample* sample = channel->AddClipSample(sourceSample, deck);
  if (sample == nullptr || alive.expired()) return {};
  clip->Start().Set(start, nullptr);
  clip->Length().Set(std::max(length, 1), nullptr);
  clip->AudioDeckId().Set(deck.GetId(), nullptr);
  if (!skipOverlapResolution && (!track.ResolveOverlaps(*clip) || alive.expired())) return {};
  clip->SampleId().Set(sample->GetId(), nullptr);
  if (FindAs<audio::model::Sample>(GetRegistry(), clip->SampleId().Get()) == nullptr) {
    VELMOR_LOG_ERROR(Engine) << "SampleId " << clip->SampleId().Get().value
                             << " assigned to clip does not point to a valid sample";
  }
  Clip* added = track.AddClip(std::move(clip), skipOverlapResolution);
  if (added == nullptr || alive.expired()) return {};
  if (track.AddInitialClip().Get()) {
    track.AddInitialClip().Set(track.AddInitialClip().GetDefault(), nullptr);
    track.InitialClipPosition().Set(track.InitialClipPosition().GetDefault(), nullptr);
  }
  return {added, sample};
}

Clip* Arrangement::CopyClipToTrack(Clip& clip, Track& sourceTrack, Track& destinationTrack, std::int32_t start) {
  const TrackType type = sourceTrack.Type().Get();
  if (type != destinationTrack.Type().Get()) {
    VELMOR_LOG_ERROR(Model) << "Cannot move a clip to a track of a different type";
    return nullptr;
  }
  switch (type) {
    case TrackType::SCENE: {
      if (GetFactory() == nullptr) {
        VELMOR_LOG_ERROR(Model) << "Missing data group factory";
        return nullptr;
      }
      std::unique_ptr<Clip> copy = CloneClip(clip, *GetFactory());
      if (!copy) return nullptr;
      copy->Start().Set(start, nullptr);
      return destinationTrack.AddClip(std::move(copy), true);
    }
    case TrackType::AUDIO: {
      audio::model::Sample* sample = clip.GetSample();
      auto* deck = FindAs<SourceDeck>(GetRegistry(), clip.AudioDeckId().Get());
      if (deck == nullptr) {
        VELMOR_LOG_ERROR(Model) << "Source deck for clip does not exist";
        return nullptr;
      }
      if (sample == nullptr) return nullptr;
      return CreateAudioClip(destinationTrack, *sample, *deck, start, clip.Length().Get(), &clip, true).first;
    }
    case TrackType::MASTER:
      VELMOR_LOG_ERROR(Model) << "The master track has no clips to copy";
      return nullptr;
  }
  return nullptr;
}

CommandResponse Arrangement::HandleStartClipsEdit(const DataCommand& command, const CallerID&) {
  // Elements that are no 32-bit integers are skipped.
  std::vector<std::int32_t> allowedIds;
  command.GetParameter("allowed_ids", allowedIds);
  const std::string title = TextParameter(command, "action_title").value_or(std::string());
  const auto mode = IntParameter(command, "mode");
  if (!mode) return CommandResponse::InvalidCommand("The edit mode must be specified");
  if (*mode < 0 || *mode > static_cast<std::int32_t>(ClipsEditType::CUE_TEMPO)) {
    return CommandResponse::InvalidCommand("The edit mode must be 0 (NONE), 1 (CUE_SIZE) or 2 (CUE_TEMPO)");
  }
  if (!StartClipsEdit(static_cast<ClipsEditType>(*mode), allowedIds, title)) {
    return CommandResponse::InvalidCommand("Clips edit is already active");
  }
  return CommandResponse{};
}

CommandResponse Arrangement::HandleEndClipsEdit(const DataCommand& command, const CallerID&) {
  EndClipsEdit(BoolParameter(command, "commit_changes").value_or(true));
  return CommandResponse{};
}

std::pair<Track*, std::optional<CommandResponse>> Arrangement::FindAudioClipTrack(std::int32_t trackId) const {
  if (trackId == -1)
    return {nullptr, CommandResponse::InvalidCommand("The clip 'track_id' must be specified for an audio clip")};
  auto* track = FindAs<Track>(GetRegistry(), trackId);
  if (track == nullptr)
    return {nullptr, CommandResponse::InvalidCommand("The track specified by 'track_id' was not found")};
  if (track->Type().Get() != TrackType::SCENE) return {track, std::nullopt};
  // Audio dropped on the scene track goes to the first audio track below it.
  const std::vector<data::Id>& order = trackViewOrder_->Get();
  if (order.size() < 2)
    return {nullptr, CommandResponse::InvalidCommand("No audio track exists to which to drop audio clip")};
  auto* audioTrack = FindAs<Track>(GetRegistry(), order[1]);
  if (audioTrack == nullptr || audioTrack->Type().Get() != TrackType::AUDIO) {
    return {nullptr, CommandResponse::InvalidCommand("Scene track in unexpected position")};
  }
  return {audioTrack, std::nullopt};
}

CommandResponse Arrangement::HandleAddClip(const DataCommand& command, const CallerID&) {
  const auto start = IntParameter(command, "start");
  if (!start) return CommandResponse::InvalidCommand("The clip 'start' must be specified");
  const std::int32_t sceneId = IntParameter(command, "scene_id").value_or(-1);
  const std::int32_t sampleIndex = IntParameter(command, "sample_index").value_or(-1);
  const std::int32_t trackId = IntParameter(command, "track_id").value_or(-1);
  const std::int32_t sourceDeckId = IntParameter(command, "source_deck_id").value_or(-1);
  const bool insert = BoolParameter(command, "insert").value_or(false);
  const auto alive = GetLifetime();
  Track* used = nullptr;
  if (sceneId == -1) {
    if (sampleIndex == -1) {
      return CommandResponse::InvalidCommand(
          "Either a 'scene_id' or 'sample_index' parameter must be given when adding a clip");
    }
    auto [track, refusal] = FindAudioClipTrack(trackId);
    if (refusal) return *refusal;
    used = track;
    const auto trackAlive = track->GetLifetime();
    if (sourceDeckId != -1) AddAudioClipFromSourceDeck(*track, *start, sampleIndex, sourceDeckId, insert);
    if (trackAlive.expired()) used = nullptr;
  } else {
    Track* sceneTrack = nullptr;
    for (Track* track : Tracks()) {
      if (track->Type().Get() == TrackType::SCENE) {
        sceneTrack = track;
        break;
      }
    }
    if (sceneTrack == nullptr) return CommandResponse::InvalidCommand("Failed to find the scene track");
    const auto* scene = FindAs<Scene>(GetRegistry(), sceneId);
    if (scene == nullptr) return CommandResponse::InvalidCommand("The scene specified by 'scene_id' was not found");
    used = sceneTrack;
    const auto trackAlive = sceneTrack->GetLifetime();
    AddSceneClip(*sceneTrack, *start, TruncateTicks(scene->Length().Get()), sceneId, insert, true);
    if (trackAlive.expired()) used = nullptr;
  }
  auto* project = alive.expired() ? nullptr : dynamic_cast<Project*>(GetParent());
  auto* selected = project != nullptr ? data::GetTypedValue<data::Id>(*project, "SelectedTrackId") : nullptr;
  if (used != nullptr && selected != nullptr && selected->Get() != data::Id(used->GetId())) {
    selected->Set(used->GetId(), nullptr);
  }
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
