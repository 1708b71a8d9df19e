#include "model/Track.h"

#include <string>
#include <utility>

#include "model/Arrangement.h"
#include "model/Clip.h"
#include "model/ClipTicks.h"
#include "model/CommandParameters.h"
#include "model/CurveSequence.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/TrackChannel.h"
#include "model/TypedChildren.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

// What overlap resolution does to one clip of the track.
enum class OverlapFix { Remove, CutHead, CutTail };

// The track channel's sampler, or null.
const audio::model::SamplerNode* ChannelSampler(const data::DataRegistry* registry, data::Id channelId) {
  const auto* channel = registry != nullptr ? dynamic_cast<const data::DataGroup*>(registry->Find(channelId)) : nullptr;
  return channel != nullptr ? GetSampler(*channel) : nullptr;
}

}  // namespace

Track::Track()
    : DataGroup(
          "track", "",
          {{"clip", Cardinality::Many}, {"recordingClip", Cardinality::Many}, {"curveSequence", Cardinality::Many}}),
      name_(DeclareUndoableValue(*this, "Name", std::string(),
                                 "The name of this track, or empty if this track has no name.")),
      type_(nullptr),
      trackChannelId_(nullptr),
      initialClipPosition_(nullptr),
      addInitialClip_(nullptr),
      selectedAudioDeckId_(nullptr) {
  auto* height = DeclareUndoableValue(*this, "Height", 48.0, "Height of the track in the view, in points.");
  SetLinearRange(*height, 24.0, 192.0, 48.0);
  height->AddPreset("RESIZING_STRIDE", 12.0);
  DeclareUndoableValue(*this, "Collapsed", false, "Whether or not the track height is collapsed in the view.");
  type_ = DeclareUndoableValue(*this, "Type", TrackType::SCENE,
                               "The type of this track. This constrains the type of clip that can be placed on this "
                               "track, and determines which UI to show when this track is selected.");
  trackChannelId_ = DeclareUndoableValue(
      *this, "TrackChannelId", data::Id{},
      "The ID of the track channel associated with this track. Depending on the track type this could reference a "
      "MasterChannel, SceneTrackChannel or AudioTrackChannel");
  initialClipPosition_ = DeclareUndoableValue<std::int32_t>(
      *this, "InitialClipPosition", 0, "The position in ticks the initial clip will be created at.");
  addInitialClip_ = DeclareUndoableValue(
      *this, "AddInitialClip", false,
      "Whether or not to add an initial clip when setting the source song on the last shown audio deck.");
  selectedAudioDeckId_ = DeclareUndoableValue(*this, "SelectedAudioDeckId", data::Id{},
                                              "The audio deck that is selected inside the track");
  DeclareTransientValue(*this, "PlayingClipId", data::Id{},
                        "The id of the Clip that's currently or was most recently playing on this Track.");

  AddCommand("AddParameterAutomation", "Add automation for a parameter of the track", "id-view-add-automation",
             &Track::HandleAddParameterAutomation);
  AddCommand("RemoveParameterAutomation", "Remove automation for a parameter of the track", "id-view-remove-automation",
             &Track::HandleRemoveParameterAutomation);
}

Track::~Track() = default;

CurveSequence* Track::AddCurveSequence(data::Id parameterId) {
  auto curve = std::make_unique<CurveSequence>();
  curve->TargetParameterId().Set(parameterId, nullptr);
  curve->Type().Set(CurveSequence::CurveType::Parameter, nullptr);
  return AppendChild(*this, std::move(curve));
}

bool Track::ResolveOverlaps(Clip& newClip) {
  const std::int64_t a = newClip.Start().Get();
  const std::int64_t d = newClip.End();
  const bool audioTrack = type_->Get() != TrackType::SCENE;
  // The fixes are gathered first: changing clips calls out, and the callees may change the
  // list or remove clips, so each clip is held by its lifetime.
  struct Fix {
    Clip* clip;
    std::weak_ptr<Lifetime> alive;
    OverlapFix fix;
  };
  std::vector<Fix> fixes;
  const auto mark = [&fixes](Clip* clip, OverlapFix fix) { fixes.push_back({clip, clip->GetLifetime(), fix}); };
  Clip* split = nullptr;
  for (Clip* clip : ClipChildren(*this)) {
    if (clip == &newClip) continue;
    const std::int64_t c = clip->Start().Get();
    const std::int64_t e = clip->End();
    if (a <= c && e <= d) {
      mark(clip, OverlapFix::Remove);
    } else if (c < a && d < e) {
      if (audioTrack) {
        split = clip;
      } else {
        mark(clip, OverlapFix::Remove);
      }
      break;
    } else if (a <= c && c < d && d < e) {
      mark(clip, audioTrack ? OverlapFix::CutHead : OverlapFix::Remove);
    } else if (c < a && a < e && e <= d) {
      mark(clip, audioTrack ? OverlapFix::CutTail : OverlapFix::Remove);
    }
  }
  const auto alive = GetLifetime();
  const auto splitAlive = split != nullptr ? split->GetLifetime() : std::weak_ptr<Lifetime>();
  for (const Fix& fix : fixes) {
    if (fix.alive.expired()) continue;
    if (fix.fix == OverlapFix::CutHead) fix.clip->SetStartKeepingEnd(ClampTicks(d));
    if (fix.fix == OverlapFix::CutTail) fix.clip->SetLength(ClampTicks(a - fix.clip->Start().Get()));
    if (alive.expired()) return true;
  }
  for (const Fix& fix : fixes) {
    if (fix.fix == OverlapFix::Remove && !fix.alive.expired()) RemoveChild(fix.clip, nullptr);
    if (alive.expired()) return true;
  }
  if (split == nullptr || splitAlive.expired()) return true;
  auto* arrangement = dynamic_cast<Arrangement*>(GetParent());
  Clip* copy =
      arrangement != nullptr ? arrangement->CopyClipToTrack(*split, *this, *this, split->Start().Get()) : nullptr;
  if (copy == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Failed to make a copy of the clip that's being split.";
    return false;
  }
  const auto copyAlive = copy->GetLifetime();
  if (!splitAlive.expired()) split->SetLength(ClampTicks(a - split->Start().Get()));
  if (!copyAlive.expired()) copy->SetStartKeepingEnd(ClampTicks(d));
  return true;
}

Clip* Track::AddClip(std::unique_ptr<Clip> clip, bool skipOverlapResolution) {
  if (!clip) return nullptr;
  if (!skipOverlapResolution) {
    const auto alive = GetLifetime();
    ResolveOverlaps(*clip);
    if (alive.expired()) return nullptr;
  }
  return AppendChild(*this, std::move(clip));
}

Clip* Track::GetPreviousClip(const Clip& clip) const {
  Clip* previous = nullptr;
  const std::int32_t start = clip.Start().Get();
  for (Clip* other : ClipChildren(*this)) {
    const std::int32_t otherStart = other->Start().Get();
    if (other == &clip || otherStart >= start) continue;
    if (previous == nullptr || otherStart > previous->Start().Get()) previous = other;
  }
  return previous;
}

Clip* Track::GetClip(int index) const { return GetTypedChild<Clip>("clip", index); }

int Track::ClipCount() const { return static_cast<int>(GetChildCount("clip")); }

std::unique_ptr<Track> Track::Duplicate(const TrackChannel& channel) {
  if (GetFactory() == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Missing data group factory";
    return nullptr;
  }
  std::unique_ptr<data::DataGroup> copied = DeepCopy(*this, *GetFactory());
  if (dynamic_cast<Track*>(copied.get()) == nullptr) return nullptr;
  std::unique_ptr<Track> copy(static_cast<Track*>(copied.release()));
  copy->TrackChannelId().Set(channel.GetId(), nullptr);
  if (type_->Get() == TrackType::AUDIO) RebindClipSamples(*copy, channel);
  RetargetCurves(*copy, channel);
  return copy;
}

void Track::RebindClipSamples(Track& copy, const TrackChannel& channel) const {
  const audio::model::SamplerNode* oldSampler = ChannelSampler(GetRegistry(), trackChannelId_->Get());
  const audio::model::SamplerNode* newSampler = GetSampler(channel);
  const std::vector<Clip*> clips = GetClips(*this);
  const std::vector<Clip*> copies = GetClips(copy);
  for (std::size_t i = 0; i < clips.size() && i < copies.size(); ++i) {
    const data::Data* sample = GetRegistry() != nullptr ? GetRegistry()->Find(clips[i]->SampleId().Get()) : nullptr;
    const data::DataGroup* slot = sample != nullptr ? sample->GetParent() : nullptr;
    const int index = oldSampler != nullptr && slot != nullptr ? oldSampler->GetChildIndex(*slot) : -1;
    const audio::model::SampleSlot* newSlot = newSampler != nullptr ? GetSampleSlot(*newSampler, index) : nullptr;
    const audio::model::Sample* newSample = newSlot != nullptr ? GetSample(*newSlot) : nullptr;
    const data::Id id = newSample != nullptr ? data::Id(newSample->GetId()) : data::Id{};
    copies[i]->SampleId().Set(id, nullptr);
    if (newSample == nullptr) {
      VELMOR_LOG_ERROR(Engine) << "SampleId " << id.value << " assigned to clip does not point to a valid sample";
    }
  }
}

void Track::RetargetCurves(Track& copy, const TrackChannel& channel) const {
  const data::DataRegistry* registry = GetRegistry();
  const auto* oldChannel =
      registry != nullptr ? dynamic_cast<const data::DataGroup*>(registry->Find(trackChannelId_->Get())) : nullptr;
  const std::string channelEndpoint = channel.GetEndpointString();
  for (CurveSequence* curve : GetCurveSequences(copy)) {
    const data::Data* target = registry != nullptr ? registry->Find(curve->TargetParameterId().Get()) : nullptr;
    const char* failure = nullptr;
    const data::Data* found = nullptr;
    if (target == nullptr || dynamic_cast<const data::DataValueBase*>(target) == nullptr) {
      failure = "The curve sequence target parameter does not exist.";
    } else if (const auto relative = oldChannel != nullptr ? target->GetEndpoint(oldChannel) : std::nullopt;
               !relative) {
      failure = "Could not retrieve relative endpoint for target parameter.";
    } else {
      found = registry->FindByEndpoint(channelEndpoint + "." + *relative);
      if (found == nullptr) failure = "The curve sequence target parameter does not exist on the duplicated track.";
    }
    if (failure != nullptr) {
      // A curve left as it was would go on automating the original track.
      VELMOR_LOG_ERROR(Model) << failure;
      copy.RemoveChild(curve, nullptr);
      continue;
    }
    curve->TargetParameterId().Set(found->GetId(), nullptr);
  }
}

CommandResponse Track::HandleAddParameterAutomation(const DataCommand& command, const CallerID&) {
  const auto parameter = IntParameter(command, "parameter_id");
  if (!parameter)
    return CommandResponse::InvalidCommand("The id of the parameter to add automation for must be specified.");
  if (AddCurveSequence(*parameter) == nullptr)
    return CommandResponse::InvalidCommand("Failed to create automation sequence.");
  return CommandResponse{};
}

CommandResponse Track::HandleRemoveParameterAutomation(const DataCommand& command, const CallerID& caller) {
  const auto id = IntParameter(command, "curve_sequence_id");
  if (!id) return CommandResponse::InvalidCommand("The id of the curve sequence to delete must be specified.");
  auto* curve = GetRegistry() != nullptr ? dynamic_cast<CurveSequence*>(GetRegistry()->Find(*id)) : nullptr;
  // A curve of another group is no curve of this track.
  if (curve == nullptr || curve->GetParent() != this) {
    return CommandResponse::InvalidCommand("curve_sequence_id does not reference a valid CurveSequence.");
  }
  RemoveChild(curve, &caller);
  return CommandResponse{};
}

ChildRange<Clip> ClipChildren(const data::DataGroup& group) { return Children<Clip>(group, "clip"); }

std::vector<Clip*> GetClips(const data::DataGroup& group) { return TypedChildren<Clip>(group, "clip"); }

std::vector<Track*> GetTracks(const data::DataGroup& group) { return TypedChildren<Track>(group, "track"); }

std::unique_ptr<Clip> CloneClip(Clip& clip, data::DataGroupFactory& factory) {
  std::unique_ptr<data::DataGroup> copy = data::DataGroup::DeepCopy(clip, factory);
  if (dynamic_cast<Clip*>(copy.get()) == nullptr) return nullptr;
  return std::unique_ptr<Clip>(static_cast<Clip*>(copy.release()));
}

}  // namespace velmor::tidewheel::model
