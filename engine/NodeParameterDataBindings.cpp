#include "engine/NodeParameterDataBindings.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "model/AudioNode.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel {

namespace {

// The report kinds of a parameter.
constexpr std::int32_t kReportAtOnce = 0;
constexpr std::int32_t kReportLatest = 1;
constexpr std::int32_t kReportSmallest = 2;
constexpr std::int32_t kReportLargest = 3;

// The group a value belongs to as a node's value: its parent when that is a node, else the
// nearest node above it.
const audio::model::Node* OwningNode(const data::DataValueBase& value) {
  for (const data::DataGroup* group = value.GetParent(); group != nullptr; group = group->GetParent()) {
    if (const auto* node = dynamic_cast<const audio::model::Node*>(group)) return node;
  }
  return nullptr;
}

// The reported double in the value's type; nothing for one the type cannot hold.
template <typename T>
std::optional<T> Convert(double reported) {
  if constexpr (std::is_same_v<T, bool>) {
    return reported != 0.0;  // not-a-number counts as true
  } else if constexpr (std::is_same_v<T, double>) {
    return reported;
  } else {
    const double truncated = std::trunc(reported);
    if (!(truncated >= static_cast<double>(std::numeric_limits<T>::min()) &&
          truncated <= static_cast<double>(std::numeric_limits<T>::max()))) {
      return std::nullopt;
    }
    return static_cast<T>(truncated);
  }
}

bool GroupMatches(const data::DataGroup& group, std::string_view rest) {
  if (rest.empty()) {
    for (const data::DataGroup* g = &group; g != nullptr; g = g->GetParent()) {
      if (dynamic_cast<const audio::model::Node*>(g) != nullptr) return true;
    }
    return false;
  }
  const data::DataGroup* parent = group.GetParent();
  if (parent == nullptr) return false;
  const std::size_t dot = rest.rfind('.');
  const std::string_view segment = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  if (parent->GetChildBySegment(segment) != &group) return false;
  return GroupMatches(*parent, dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot));
}

}  // namespace

bool MatchesEndpoint(const data::DataValueBase& value, std::string_view path) {
  const data::DataGroup* group = value.GetParent();
  if (group == nullptr) return false;
  const std::size_t dot = path.rfind('.');
  const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
  if (value.GetName() != name) return false;
  return GroupMatches(*group, dot == std::string_view::npos ? std::string_view() : path.substr(0, dot));
}

struct NodeParameterDataBindings::Binding {
  Key key;
  std::int32_t valueId = -1;
  data::DataValueBase* value = nullptr;
  std::unique_ptr<data::CallbackHandleBase> handle;
  std::function<void(std::int64_t caller, bool undoable, std::int32_t key, double value)> setter;
  std::int32_t inFlight = 0;
  std::int32_t reportMode = kReportAtOnce;
  double pendingValue = 0.0;
  double lastReportedValue = 0.0;
  std::int64_t reportCaller = -1;
  bool reportUndoable = false;
  std::int32_t reportKey = -1;
};

NodeParameterDataBindings::NodeParameterDataBindings(data::DataRegistry& registry, SendParameter sendParameter,
                                                     BindingsChanged bindingsChanged)
    : sendParameter_(std::move(sendParameter)), bindingsChanged_(std::move(bindingsChanged)), registry_(registry) {}

NodeParameterDataBindings::~NodeParameterDataBindings() = default;

void NodeParameterDataBindings::RemoveCallbackHandle(data::CallbackHandleBase* handle) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (it->second->handle.get() == handle) {
      Erase(it);
      return;
    }
  }
}

template <typename T>
std::optional<ParameterBindingChange> NodeParameterDataBindings::CreateTypedBinding(
    data::DataValue<T>& value, std::uint32_t nodeId, const audio::Parameter& parameter, bool sendAtOnce,
    std::optional<double> initialValue) {
  auto binding = std::make_unique<Binding>();
  binding->key = {nodeId, parameter.id, nextSerial_++};
  binding->valueId = value.GetId();
  binding->value = &value;
  binding->reportMode = parameter.kind;
  binding->lastReportedValue = initialValue.value_or(static_cast<double>(value.Get()));
  const auto send = [this, key = binding->key](const T& changed) {
    sendParameter_(key.parameterId, static_cast<double>(changed), key.nodeId, key.serial);
  };
  binding->handle = value.GetTypedCallbacks().Add(this, send, &callerId_);
  if (sendAtOnce) send(value.Get());
  binding->setter = [this, &value](std::int64_t caller, bool undoable, std::int32_t key, double reported) {
    const std::optional<T> converted = Convert<T>(reported);
    if (!converted || *converted == value.Get()) return;
    if (undoable && !value.IsExcludedFromUndo()) {
      SetWithUndo(value, caller, key, [this, &value, &converted] { value.Set(*converted, &callerId_); });
      return;
    }
    data::ActionList* list = value.GetRegistry() != nullptr ? value.GetRegistry()->GetActionList() : nullptr;
    data::ActionList::ScopedSuspend suspend(list);
    value.Set(*converted, &callerId_);
  };
  const ParameterBindingChange change{nodeId, parameter.id, binding->valueId, binding->lastReportedValue, false};
  const Key key = binding->key;
  bindings_.emplace(key, std::move(binding));
  return change;
}

std::optional<ParameterBindingChange> NodeParameterDataBindings::CreateBinding(data::DataValueBase& value,
                                                                               std::uint32_t nodeId,
                                                                               const audio::Parameter& parameter,
                                                                               bool sendAtOnce,
                                                                               std::optional<double> initialValue) {
  if (auto* typed = dynamic_cast<data::DataValue<bool>*>(&value)) {
    return CreateTypedBinding(*typed, nodeId, parameter, sendAtOnce, initialValue);
  }
  if (auto* typed = dynamic_cast<data::DataValue<int>*>(&value)) {
    return CreateTypedBinding(*typed, nodeId, parameter, sendAtOnce, initialValue);
  }
  if (auto* typed = dynamic_cast<data::DataValue<unsigned int>*>(&value)) {
    return CreateTypedBinding(*typed, nodeId, parameter, sendAtOnce, initialValue);
  }
  if (auto* typed = dynamic_cast<data::DataValue<double>*>(&value)) {
    return CreateTypedBinding(*typed, nodeId, parameter, sendAtOnce, initialValue);
  }
  return std::nullopt;
}

void NodeParameterDataBindings::BindNode(data::DataGroup& group, std::uint32_t nodeId,
                                         const std::vector<audio::Parameter>& parameters, bool sendAtOnce) {
  std::vector<ParameterBindingChange> changes;
  for (const audio::Parameter& parameter : parameters) {
    for (const auto& value : group.GetValues()) {
      if (value->GetName() != parameter.name) continue;
      if (auto change = CreateBinding(*value, nodeId, parameter, sendAtOnce, std::nullopt)) changes.push_back(*change);
      break;
    }
  }
  if (!changes.empty()) bindingsChanged_(changes);
}

void NodeParameterDataBindings::AddBindings(const std::vector<ValueAndParameter>& pairs, std::uint32_t nodeId) {
  std::vector<ParameterBindingChange> changes;
  for (const auto& [value, parameter] : pairs) {
    const std::int32_t valueId = value->GetId();
    bool bound = false;
    const auto [first, last] = NodeRange(nodeId);
    for (auto it = first; it != last && valueId >= 0; ++it) {
      bound = bound || (it->first.parameterId == parameter.id && it->second->valueId == valueId);
    }
    if (bound) continue;
    if (auto change = CreateBinding(*value, nodeId, parameter, false, std::numeric_limits<double>::max())) {
      changes.push_back(*change);
    }
  }
  if (!changes.empty()) bindingsChanged_(changes);
}

template <typename Predicate>
void NodeParameterDataBindings::RemoveWhere(std::uint32_t nodeId, Predicate predicate) {
  std::vector<ParameterBindingChange> changes;
  for (auto it = bindings_.lower_bound({nodeId, 0, 0}); it != bindings_.end() && it->first.nodeId == nodeId;) {
    if (!predicate(*it->second)) {
      ++it;
      continue;
    }
    changes.push_back({nodeId, it->first.parameterId, it->second->valueId, 0.0, true});
    it = Erase(it);
  }
  if (!changes.empty()) bindingsChanged_(changes);
}

void NodeParameterDataBindings::UnbindNode(const data::DataGroup& group, std::uint32_t nodeId) {
  if (group.GetValues().empty()) return;
  RemoveWhere(nodeId, [&group](const Binding& binding) {
    for (const auto& value : group.GetValues()) {
      if (value->GetId() == binding.valueId) return true;
    }
    return false;
  });
}

void NodeParameterDataBindings::RemoveBindings(const std::vector<ValueAndParameter>& pairs, std::uint32_t nodeId) {
  RemoveWhere(nodeId, [&pairs](const Binding& binding) {
    for (const auto& [value, parameter] : pairs) {
      if (value->GetId() == binding.valueId && parameter.id == binding.key.parameterId) return true;
    }
    return false;
  });
}

void NodeParameterDataBindings::Clear() {
  std::vector<ParameterBindingChange> changes;
  for (const auto& [key, binding] : bindings_) changes.push_back({key.nodeId, key.parameterId, binding->valueId, 0.0, true});
  pendingReports_.clear();
  bindings_.clear();
  if (!changes.empty()) bindingsChanged_(changes);
}

NodeParameterDataBindings::Bindings::iterator NodeParameterDataBindings::Erase(Bindings::iterator binding) {
  pendingReports_.erase(binding->second.get());
  return bindings_.erase(binding);
}

NodeParameterDataBindings::Binding* NodeParameterDataBindings::Find(const Key& key) const {
  const auto found = bindings_.find(key);
  return found == bindings_.end() ? nullptr : found->second.get();
}

std::pair<NodeParameterDataBindings::Bindings::const_iterator, NodeParameterDataBindings::Bindings::const_iterator>
NodeParameterDataBindings::NodeRange(std::uint32_t nodeId) const {
  auto first = bindings_.lower_bound({nodeId, 0, 0});
  auto last = first;
  while (last != bindings_.end() && last->first.nodeId == nodeId) ++last;
  return {first, last};
}

std::pair<std::int32_t, std::int32_t> NodeParameterDataBindings::FindParameterBinding(std::int32_t valueId) const {
  const auto* value = dynamic_cast<const data::DataValueBase*>(registry_.Find(valueId));
  const audio::model::Node* node = value == nullptr ? nullptr : OwningNode(*value);
  if (node == nullptr) return {-1, -1};
  const auto nodeId = static_cast<std::uint32_t>(node->NodeId().Get());
  const std::int32_t parameterId = FindParameterIdForValue(nodeId, valueId);
  if (parameterId < 0) return {-1, -1};
  return {static_cast<std::int32_t>(nodeId), parameterId};
}

std::int32_t NodeParameterDataBindings::FindParameterIdForValue(std::uint32_t nodeId, std::int32_t valueId) const {
  const auto [first, last] = NodeRange(nodeId);
  for (auto it = first; it != last; ++it) {
    if (it->second->valueId == valueId) return static_cast<std::int32_t>(it->first.parameterId);
  }
  return -1;
}

std::int32_t NodeParameterDataBindings::FindParameterIdForEndpoint(std::uint32_t nodeId, const std::string& path) const {
  const auto [first, last] = NodeRange(nodeId);
  for (auto it = first; it != last; ++it) {
    if (MatchesEndpoint(*it->second->value, path)) return static_cast<std::int32_t>(it->first.parameterId);
  }
  return -1;
}

bool NodeParameterDataBindings::IsValueBound(const data::DataValueBase& value) const {
  if (value.GetId() < 0 || value.GetParent() == nullptr) return false;
  const audio::model::Node* node = OwningNode(value);
  return node != nullptr && FindParameterIdForValue(static_cast<std::uint32_t>(node->NodeId().Get()), value.GetId()) >= 0;
}

void NodeParameterDataBindings::CountChangeInFlight(std::uint32_t nodeId, std::uint32_t parameterId,
                                                    std::uint32_t serial) {
  if (Binding* binding = Find({nodeId, parameterId, serial})) ++binding->inFlight;
}

void NodeParameterDataBindings::OnParameterChangeApplied(std::uint32_t nodeId, std::uint32_t parameterId,
                                                         std::uint32_t serial) {
  if (Binding* binding = Find({nodeId, parameterId, serial}); binding != nullptr && binding->inFlight > 0) {
    --binding->inFlight;
  }
}

void NodeParameterDataBindings::OnParameterReported(std::uint32_t nodeId, std::uint32_t parameterId,
                                                    std::int64_t caller, bool undoable, std::int32_t key,
                                                    double value) {
  // The setter may change the model, whose callbacks may change the bindings: collect first.
  std::vector<Binding*> matching;
  for (auto it = bindings_.lower_bound({nodeId, parameterId, 0});
       it != bindings_.end() && it->first.nodeId == nodeId && it->first.parameterId == parameterId; ++it) {
    matching.push_back(it->second.get());
  }
  for (Binding* binding : matching) {
    if (Find(binding->key) != binding || binding->inFlight != 0) continue;
    binding->lastReportedValue = value;
    binding->reportUndoable = undoable;
    const bool first = !pendingReports_.contains(binding);
    switch (binding->reportMode) {
      case kReportAtOnce:
        binding->setter(caller, undoable, key, value);
        continue;
      case kReportLatest:
        break;
      case kReportSmallest:
        if (!first && !(value < binding->pendingValue)) continue;
        break;
      case kReportLargest:
        if (!first && !(value > binding->pendingValue)) continue;
        break;
      default:
        continue;
    }
    pendingReports_.insert(binding);
    binding->pendingValue = value;
    binding->reportKey = key;
    binding->reportCaller = caller;
  }
}

void NodeParameterDataBindings::OnParameterChangeSummary(std::int32_t changeTotal, double lastValue) {
  lastSummary_ = {changeTotal, lastValue};
}

void NodeParameterDataBindings::FlushReports() {
  const std::vector<Binding*> pending(pendingReports_.begin(), pendingReports_.end());
  for (Binding* binding : pending) {
    if (!pendingReports_.contains(binding)) continue;  // removed by an earlier write's callbacks
    binding->setter(binding->reportCaller, binding->reportUndoable, binding->reportKey, binding->pendingValue);
    if (!pendingReports_.contains(binding)) continue;
    // The latest value follows a smallest or largest one at the next tick.
    if (binding->lastReportedValue != binding->pendingValue) binding->pendingValue = binding->lastReportedValue;
    else pendingReports_.erase(binding);
  }
}

void NodeParameterDataBindings::SetWithUndo(data::DataValueBase& value, std::int64_t caller, std::int32_t key,
                                            const std::function<void()>& set) const {
  data::ActionList* list = value.GetRegistry() != nullptr ? value.GetRegistry()->GetActionList() : nullptr;
  if (list == nullptr) return;
  const int opened = list->IsDataChangeAllowed(value.GetId()) ? -1 : list->BeginAction(caller, key, std::string());
  set();
  if (opened != -1) list->EndAction(opened);
}

void NodeParameterDataBindings::StepValueWithUndo(std::int64_t caller, double delta, data::DataValue<double>& value,
                                                  double& accumulator) {
  accumulator += delta;
  const double old = value.Get();
  const double target = std::round(old + accumulator);
  if (target == old) return;
  static const data::CallerID kNobody;
  SetWithUndo(value, caller, -1, [&value, target] { value.Set(target, &kNobody); });
  accumulator -= target - old;
}

}  // namespace velmor::tidewheel
