#include "model/CurveBindings.h"

#include <memory>
#include <utility>

#include "model/BatchHold.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/SceneSequenceReferences.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

data::DataValue<bool>* ArmedValue(data::DataGroup& channel) { return data::GetTypedValue<bool>(channel, "Armed"); }

}  // namespace

SequenceBinding* AppendBinding(data::DataGroup& pattern, data::Id sequenceId, data::Id targetId,
                               const data::CallerID* caller) {
  auto binding = std::make_unique<SequenceBinding>();
  binding->SequenceId().Set(sequenceId, caller);
  binding->TargetId().Set(targetId, caller);
  return AppendChild(pattern, std::move(binding));
}

void BindIdleCurveWhereUnbound(Project& project, data::Id channelId, data::Id valueId, data::Id idleId, data::Id nodeId,
                               const Pattern* except, const data::CallerID* caller) {
  if (channelId == data::Id{}) return;
  for (Scene* scene : project.GetScenes()) {
    for (Pattern* pattern : scene->GetPatterns()) {
      if (pattern == except || pattern->DeckChannelId().Get() != channelId) continue;
      if (pattern->FindParameterCurveBinding(valueId) == nullptr) AppendBinding(*pattern, idleId, nodeId, caller);
    }
  }
}

CurveSequence* AppendCurveCopy(Project& project, CurveSequence& curve, std::optional<data::Id> target,
                               const data::CallerID* caller) {
  data::DataGroupFactory* factory = project.GetFactory();
  if (factory == nullptr) {
    VELMOR_LOG_ERROR(Model) << "A curve sequence cannot be copied without a group factory.";
    return nullptr;
  }
  std::unique_ptr<CurveSequence> copy = CopyCurveSequence(curve, *factory);
  if (copy == nullptr) return nullptr;
  if (target) copy->TargetParameterId().Set(*target, caller);
  CurveSequence& held = *copy;
  const BatchHold batch(held.KeyFramesBatchCount());
  return static_cast<CurveSequence*>(project.AddChildFromCaller(std::move(copy), caller));
}

void RemoveSequenceEverywhere(Project& project, data::DataGroup& sequence, const data::CallerID* caller) {
  const data::Id sequenceId = sequence.GetId();
  const auto alive = sequence.GetLifetime();
  for (Scene* scene : project.GetScenes()) RemoveSequenceFromScene(*scene, sequenceId);
  if (!alive.expired()) project.RemoveChild(&sequence, caller);
}

ArmedLowered::ArmedLowered(DeckChannel* channel, const data::CallerID* caller)
    : channelId_(channel != nullptr ? data::Id(channel->GetId()) : data::Id{}), caller_(caller) {
  if (channel == nullptr) return;
  channel_ = channel->GetLifetime();
  data::DataValue<bool>* armed = ArmedValue(*channel);
  wasArmed_ = armed != nullptr && armed->Get();
  if (wasArmed_) armed->Set(false, caller_);
}

ArmedLowered::~ArmedLowered() {
  if (!wasArmed_) return;
  const auto token = channel_.lock();
  if (!token) return;
  if (data::DataValue<bool>* armed = ArmedValue(*token->GetOwner())) armed->Set(true, caller_);
}

}  // namespace velmor::tidewheel::model
