#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/CurveBindings.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/KeyFrame.h"
#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using CurveType = CurveSequence::CurveType;
using GroupLifetime = std::weak_ptr<data::DataGroup::Lifetime>;

constexpr char kNotADeckParameter[] =
    "Parameter endpoint must be a data value of an audio node data group in a deckChannel.";

// The node at the endpoint relative to the group, else at the endpoint taken as absolute.
template <typename Target>
Target* ResolveEndpoint(const data::DataGroup& group, const std::string& endpoint) {
  if (auto* relative = dynamic_cast<Target*>(group.FindByEndpoint(endpoint))) return relative;
  const data::DataRegistry* registry = group.GetRegistry();
  return registry != nullptr ? dynamic_cast<Target*>(registry->FindByEndpoint(endpoint)) : nullptr;
}

bool IsParameterCurveOf(const CurveSequence& curve, data::Id valueId) {
  return curve.Type().Get() == CurveType::Parameter && curve.TargetParameterId().Get() == valueId;
}

// The node that owns the value at the endpoint below the deck channel, and the value: the
// endpoint's group when that is a node, else the nearest node above it, with the value's path
// taken again below that node.
struct ParameterTarget {
  audio::model::Node* node = nullptr;
  data::DataValueBase* value = nullptr;
};

std::optional<ParameterTarget> ResolveParameter(const DeckChannel& channel, const std::string& endpoint,
                                                std::size_t lastDot) {
  auto* group = ResolveEndpoint<data::DataGroup>(channel, endpoint.substr(0, lastDot));
  if (group == nullptr) return std::nullopt;
  ParameterTarget target;
  std::string valuePath = endpoint.substr(lastDot + 1);
  target.node = dynamic_cast<audio::model::Node*>(group);
  if (target.node == nullptr) {
    target.node = FindNodeAncestor(*group);
    if (target.node == nullptr) return std::nullopt;
    const std::optional<std::string> nodePath = target.node->GetEndpoint(&channel);
    if (!nodePath) return std::nullopt;
    const std::size_t at = endpoint.find(*nodePath);
    const std::size_t rest = at + nodePath->size() + 1;
    if (at == std::string::npos || rest > endpoint.size()) return std::nullopt;
    valuePath = endpoint.substr(rest);
  }
  target.value = dynamic_cast<data::DataValueBase*>(target.node->FindByEndpoint(valuePath));
  if (target.value == nullptr) return std::nullopt;
  return target;
}

// A key-synced sample deck follows the project key itself, so a curve of its pitch starts off.
bool StartsEnabled(const DeckChannel& channel, const data::DataValueBase& value) {
  const auto* type = data::GetTypedValue<std::string>(channel, "Type");
  if (type == nullptr || type->Get() != "Sample") return true;
  const SourceDeck* deck = GetSourceDeck(channel, 0);
  const auto* control = deck != nullptr ? GetSourceDeckPlaybackControlNode(*deck) : nullptr;
  if (control == nullptr || control->GetValue("PitchSemitoneOffset") != &value) return true;
  const auto* keySync = data::GetTypedValue<bool>(*deck, "KeySync");
  return keySync == nullptr || !keySync->Get();
}

// A whole-segment prefix: the endpoint is the prefix or continues it with a child or index.
bool LiesAtOrBelow(std::string_view endpoint, std::string_view prefix) {
  if (prefix.empty()) return true;
  if (!endpoint.starts_with(prefix)) return false;
  return endpoint.size() == prefix.size() || endpoint[prefix.size()] == '.' || endpoint[prefix.size()] == '[';
}

bool TargetsAnyValue(const data::DataGroup& group, const std::unordered_set<std::int32_t>& targets) {
  if (dynamic_cast<const audio::model::Node*>(&group) != nullptr ||
      dynamic_cast<const PluginParameter*>(&group) != nullptr) {
    for (const auto& value : group.GetValues()) {
      if (targets.contains(value->GetId())) return true;
    }
  }
  for (const data::DataGroup* child : group.GetAllChildren()) {
    if (TargetsAnyValue(*child, targets)) return true;
  }
  return false;
}

}  // namespace

CurveSequence* Project::FindIdleCurveSequence(data::Id valueId) const {
  for (CurveSequence* curve : CurveSequenceChildren(*this)) {
    if (curve->Idle().Get() && IsParameterCurveOf(*curve, valueId)) return curve;
  }
  return nullptr;
}

CurveSequence* Project::AddParameterCurveSequence(Pattern& pattern, const std::string& endpoint, bool addKeyFrames,
                                                  const data::CallerID* caller) {
  const auto* channel = FindAs<data::DataGroup>(GetRegistry(), pattern.DeckChannelId().Get());
  if (channel == nullptr) return nullptr;
  const auto* value = ResolveEndpoint<data::DataValueBase>(*channel, endpoint);
  if (value == nullptr) return nullptr;
  const CurveSequence* idle = FindIdleCurveSequence(value->GetId());
  const KeyFrame* first = idle != nullptr ? GetKeyFrame(*idle, 0) : nullptr;
  const double initialValue = first != nullptr ? first->Value().Get() : value->GetVariant().ToDouble();
  return CreateParameterCurveSequence(pattern, endpoint, addKeyFrames, initialValue, caller);
}

CurveSequence* Project::CreateParameterCurveSequence(Pattern& pattern, const std::string& endpoint, bool addKeyFrames,
                                                     double initialValue, const data::CallerID* caller) {
  const std::size_t lastDot = endpoint.rfind('.');
  if (lastDot == std::string::npos) {
    VELMOR_LOG_ERROR(Data) << "Parameter endpoint is expected to specify a parameter as an endpoint.";
    return nullptr;
  }
  const auto* channel = FindAs<DeckChannel>(GetRegistry(), pattern.DeckChannelId().Get());
  const std::optional<ParameterTarget> target =
      channel != nullptr ? ResolveParameter(*channel, endpoint, lastDot) : std::nullopt;
  if (!target) {
    VELMOR_LOG_ERROR(Data) << kNotADeckParameter;
    return nullptr;
  }
  const data::Id valueId = target->value->GetId();
  const data::Id nodeId = target->node->GetId();
  const data::Id channelId = channel->GetId();
  const bool enabled = StartsEnabled(*channel, *target->value);

  auto made = std::make_unique<CurveSequence>();
  made->TargetParameterId().Set(valueId, caller);
  made->Type().Set(CurveType::Parameter, caller);
  made->Enabled().Set(enabled, caller);
  CurveSequence* curve = AppendChild(*this, std::move(made));
  if (curve == nullptr) return nullptr;
  if (addKeyFrames) curve->AddKeyFrame(0.0, initialValue, std::nullopt, std::nullopt, std::nullopt, caller);

  CurveSequence* idle = FindIdleCurveSequence(valueId);
  if (idle == nullptr) {
    auto madeIdle = std::make_unique<CurveSequence>();
    madeIdle->TargetParameterId().Set(valueId, caller);
    madeIdle->Type().Set(CurveType::Parameter, caller);
    madeIdle->Idle().Set(true, caller);
    madeIdle->Enabled().Set(enabled, caller);
    idle = AppendChild(*this, std::move(madeIdle));
    if (idle == nullptr) return nullptr;
    idle->AddKeyFrame(0.0, initialValue, std::nullopt, std::nullopt, std::nullopt, caller);
  }

  if (SequenceBinding* replaced = pattern.FindParameterCurveBinding(valueId)) pattern.RemoveChild(replaced, nullptr);
  AppendBinding(pattern, curve->GetId(), nodeId, caller);
  BindIdleCurveWhereUnbound(*this, channelId, valueId, idle->GetId(), nodeId, &pattern, caller);
  return curve;
}

CurveSequence* Project::AddControlChangeCurveSequence(Pattern& pattern, std::int32_t controlNumber,
                                                      const data::CallerID* caller) {
  const auto* channel = FindAs<DeckChannel>(GetRegistry(), pattern.DeckChannelId().Get());
  const audio::model::Node* source = channel != nullptr ? GetDeckSoundSource(*channel) : nullptr;
  if (source == nullptr) return nullptr;
  auto made = std::make_unique<CurveSequence>();
  made->Type().Set(CurveType::ControlChange, caller);
  made->ControlNumber().Set(controlNumber, caller);
  CurveSequence* curve = AppendChild(*this, std::move(made));
  if (curve != nullptr) AppendBinding(pattern, curve->GetId(), source->GetId(), caller);
  return curve;
}

CurveSequence* Project::AddPitchBendCurveSequence(Pattern& pattern, const data::CallerID* caller) {
  const auto* channel = FindAs<DeckChannel>(GetRegistry(), pattern.DeckChannelId().Get());
  const audio::model::Node* source = channel != nullptr ? GetDeckSoundSource(*channel) : nullptr;
  if (source == nullptr) return nullptr;
  auto made = std::make_unique<CurveSequence>();
  made->Type().Set(CurveType::PitchBend, caller);
  CurveSequence* curve = AppendChild(*this, std::move(made));
  if (curve != nullptr) AppendBinding(pattern, curve->GetId(), source->GetId(), caller);
  return curve;
}

CurveSequence* Project::AddCurveSequenceCopy(CurveSequence& curve, const EndpointTranslation& translation,
                                             const data::CallerID* caller) {
  if (curve.Type().Get() != CurveType::Parameter) return AppendCurveCopy(*this, curve, std::nullopt, caller);

  const data::DataRegistry* registry = GetRegistry();
  const data::Data* oldTarget = FindAs<data::Data>(registry, curve.TargetParameterId().Get());
  std::string endpoint = oldTarget != nullptr ? oldTarget->GetEndpointString() : std::string();
  if (!translation.source.empty() && !endpoint.starts_with(translation.source)) {
    VELMOR_LOG_ERROR(Model) << "If endpoint translation is requested then the source endpoint must match";
    return nullptr;
  }
  endpoint = translation.destination + endpoint.substr(translation.source.size());
  const data::Data* newTarget = registry != nullptr ? registry->FindByEndpoint(endpoint) : nullptr;
  if (newTarget == nullptr) return nullptr;
  const data::Id newTargetId = newTarget->GetId();

  if (FindIdleCurveSequence(newTargetId) == nullptr) {
    if (CurveSequence* oldIdle = FindIdleCurveSequence(curve.TargetParameterId().Get())) {
      AppendCurveCopy(*this, *oldIdle, newTargetId, caller);
    }
  }
  if (curve.Idle().Get()) return FindIdleCurveSequence(newTargetId);
  return AppendCurveCopy(*this, curve, newTargetId, caller);
}

void Project::RemoveCurveSequence(CurveSequence& curve, const data::CallerID* caller) {
  if (curve.Idle().Get()) return;
  if (curve.Type().Get() != CurveType::Parameter) {
    RemoveSequenceEverywhere(*this, curve, caller);
    return;
  }
  const data::Id valueId = curve.TargetParameterId().Get();
  if (valueId == data::Id{}) {
    VELMOR_LOG_ERROR(Data) << "The target paramter id will always be valid for a parmater curve sequence.";
    return;
  }
  const data::Data* value = FindAs<data::Data>(GetRegistry(), valueId);
  const audio::model::Node* node = value != nullptr ? FindValueNode(*value) : nullptr;
  if (node == nullptr) {
    VELMOR_LOG_ERROR(Data) << kNotADeckParameter;
    return;
  }
  const data::Id nodeId = node->GetId();
  // The recorder must not record into the deck while its curves change.
  const ArmedLowered disarmed(FindDeckChannelAncestor(*node), caller);
  const auto self = GetLifetime();
  RemoveSequenceEverywhere(*this, curve, caller);
  if (self.expired()) return;

  CurveSequence* idle = FindIdleCurveSequence(valueId);
  if (idle == nullptr) {
    VELMOR_LOG_ERROR(Model) << "An idle curve sequence must exist.";
  } else if (CountParameterCurveBindings(valueId) > 0) {
    BindIdleCurveWhereUnbound(*this, disarmed.ChannelId(), valueId, idle->GetId(), nodeId, nullptr, caller);
  } else {
    RemoveChild(idle, caller);
  }
}

int Project::CountParameterCurveBindings(data::Id valueId) const {
  int count = 0;
  for (const Scene* scene : Scenes()) {
    for (const Pattern* pattern : scene->GetPatterns()) {
      for (const SequenceBinding* binding : SequenceBindingChildren(*pattern)) {
        const auto* curve = FindAs<CurveSequence>(GetRegistry(), binding->SequenceId().Get());
        if (curve != nullptr && !curve->Idle().Get() && IsParameterCurveOf(*curve, valueId)) ++count;
      }
    }
  }
  return count;
}

void Project::RemoveCurveSequencesForEndpoint(const std::string& endpoint, const data::CallerID* caller) {
  std::vector<GroupLifetime> collected;
  for (const CurveSequence* curve : CurveSequenceChildren(*this)) {
    if (curve->Idle().Get()) continue;
    std::string curveEndpoint;
    if (curve->Type().Get() == CurveType::Parameter) {
      if (const auto* target = FindAs<data::Data>(GetRegistry(), curve->TargetParameterId().Get())) {
        curveEndpoint = target->GetEndpointString();
      }
    } else if (curve->Type().Get() == CurveType::PitchBend || curve->Type().Get() == CurveType::ControlChange) {
      curveEndpoint = GetCurveBindingTargetEndpoint(*curve);
    }
    if (LiesAtOrBelow(curveEndpoint, endpoint)) collected.push_back(curve->GetLifetime());
  }
  const auto self = GetLifetime();
  for (const GroupLifetime& lifetime : collected) {
    if (self.expired()) return;
    const auto token = lifetime.lock();
    if (token) RemoveCurveSequence(*static_cast<CurveSequence*>(token->GetOwner()), caller);
  }
}

std::string Project::GetCurveBindingTargetEndpoint(const CurveSequence& curve) const {
  for (const Scene* scene : Scenes()) {
    for (const Pattern* pattern : scene->GetPatterns()) {
      for (const SequenceBinding* binding : SequenceBindingChildren(*pattern)) {
        if (binding->SequenceId().Get() != data::Id(curve.GetId())) continue;
        const auto* target = FindAs<data::Data>(GetRegistry(), binding->TargetId().Get());
        return target != nullptr ? target->GetEndpointString() : std::string();
      }
    }
  }
  return {};
}

bool Project::HasCurveSequenceForGroup(const data::DataGroup& group) const {
  std::unordered_set<std::int32_t> targets;
  for (const CurveSequence* curve : CurveSequenceChildren(*this)) targets.insert(curve->TargetParameterId().Get());
  targets.erase(data::Id{});
  return !targets.empty() && TargetsAnyValue(group, targets);
}

}  // namespace velmor::tidewheel::model
