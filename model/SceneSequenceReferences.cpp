#include "model/SceneSequenceReferences.h"

#include <memory>
#include <vector>

#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/Scene.h"
#include "model/SequenceBinding.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using GroupLifetime = std::weak_ptr<data::DataGroup::Lifetime>;

// The groups as lifetime tokens: a callback of a change may remove any of them.
template <typename Group>
std::vector<GroupLifetime> Lifetimes(const std::vector<Group*>& groups) {
  std::vector<GroupLifetime> lifetimes;
  for (Group* group : groups) lifetimes.push_back(group->GetLifetime());
  return lifetimes;
}

template <typename Group>
Group* Alive(const GroupLifetime& lifetime) {
  const auto token = lifetime.lock();
  return token ? static_cast<Group*>(token->GetOwner()) : nullptr;
}

void ForgetInPattern(const GroupLifetime& patternLifetime, data::Id sequenceId) {
  static const data::CallerID kNobody;
  for (auto value :
       {&Pattern::ActiveNoteSequenceId, &Pattern::PrimaryNoteSequenceId, &Pattern::SecondaryNoteSequenceId}) {
    Pattern* pattern = Alive<Pattern>(patternLifetime);
    if (pattern == nullptr) return;
    if ((pattern->*value)().Get() == sequenceId) (pattern->*value)().Set(data::Id{}, &kNobody);
  }
  Pattern* pattern = Alive<Pattern>(patternLifetime);
  if (pattern == nullptr) return;
  for (const GroupLifetime& bindingLifetime : Lifetimes(GetSequenceBindings(*pattern))) {
    pattern = Alive<Pattern>(patternLifetime);
    auto* binding = Alive<SequenceBinding>(bindingLifetime);
    if (pattern == nullptr) return;
    if (binding != nullptr && binding->SequenceId().Get() == sequenceId) pattern->RemoveChild(binding, nullptr);
  }
}

}  // namespace

void RemoveSequenceFromScene(Scene& scene, data::Id sequenceId) {
  for (const GroupLifetime& patternLifetime : Lifetimes(scene.GetPatterns()))
    ForgetInPattern(patternLifetime, sequenceId);
}

}  // namespace velmor::tidewheel::model
