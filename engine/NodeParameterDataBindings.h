#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "velmor/audio/Node.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CallerID.h"

namespace velmor::data {
class DataGroup;
class DataRegistry;
class DataValueBase;
template <typename T>
class DataValue;
}  // namespace velmor::data

namespace velmor::tidewheel {

// One binding added or removed, as the graph's listeners are told.
struct ParameterBindingChange {
  std::uint32_t nodeId = 0;
  std::uint32_t parameterId = 0;
  std::int32_t valueId = -1;
  double value = 0.0;  // the bound value at creation; 0 for a removal
  bool removed = false;
};

// Ties model values (bool, int, unsigned and double) to numbered parameters of DSP nodes, both
// ways. A bound value's change goes to the sender (the graph controller), which brings it to the
// node; a node's reported value comes back here and is written into the bound value, at once or
// coalesced per main tick by the parameter's report kind, optionally as an undoable change. A
// report is ignored while a change of the same binding is still on its way to the node. Main
// thread only; the audio side reaches it through commands on "Engine.Main".
class NodeParameterDataBindings : public data::CallbackOwner {
 public:
  using SendParameter = std::function<void(std::uint32_t parameterId, double value, std::uint32_t nodeId,
                                           std::uint32_t serial)>;
  using BindingsChanged = std::function<void(const std::vector<ParameterBindingChange>&)>;
  using ValueAndParameter = std::pair<data::DataValueBase*, audio::Parameter>;

  NodeParameterDataBindings(data::DataRegistry& registry, SendParameter sendParameter, BindingsChanged bindingsChanged);
  ~NodeParameterDataBindings() override;
  NodeParameterDataBindings(const NodeParameterDataBindings&) = delete;
  NodeParameterDataBindings& operator=(const NodeParameterDataBindings&) = delete;

  // A value destroyed while bound takes its binding with it.
  void RemoveCallbackHandle(data::CallbackHandleBase* handle) override;

  // Binds each parameter to the group's first own value of exactly its name.
  void BindNode(data::DataGroup& group, std::uint32_t nodeId, const std::vector<audio::Parameter>& parameters,
                bool sendAtOnce);
  // Binds explicit pairs; a pair already bound for the node and parameter is skipped.
  void AddBindings(const std::vector<ValueAndParameter>& pairs, std::uint32_t nodeId);
  // Removes the node's bindings to the group's values.
  void UnbindNode(const data::DataGroup& group, std::uint32_t nodeId);
  void RemoveBindings(const std::vector<ValueAndParameter>& pairs, std::uint32_t nodeId);
  void Clear();

  // (node id, parameter id) of the value's binding, or (−1, −1).
  std::pair<std::int32_t, std::int32_t> FindParameterBinding(std::int32_t valueId) const;
  // The parameter id of the node's first binding of that value, or −1.
  std::int32_t FindParameterIdForValue(std::uint32_t nodeId, std::int32_t valueId) const;
  // The parameter id of the node's first binding whose value matches the endpoint path, or −1.
  std::int32_t FindParameterIdForEndpoint(std::uint32_t nodeId, const std::string& path) const;
  // Whether the value is bound to a parameter of the node it belongs to.
  bool IsValueBound(const data::DataValueBase& value) const;
  std::size_t Size() const { return bindings_.size(); }

  // The sender counts a change it posted to a rendering node; the acknowledgement counts down.
  void CountChangeInFlight(std::uint32_t nodeId, std::uint32_t parameterId, std::uint32_t serial);
  void OnParameterChangeApplied(std::uint32_t nodeId, std::uint32_t parameterId, std::uint32_t serial);
  void OnParameterReported(std::uint32_t nodeId, std::uint32_t parameterId, std::int64_t caller, bool undoable,
                           std::int32_t key, double value);
  // Every 255th drain of reports that found one: the total drained so far and the last value.
  void OnParameterChangeSummary(std::int32_t changeTotal, double lastValue);
  std::pair<std::int32_t, double> LastSummary() const { return lastSummary_; }
  // Once per main tick: writes the coalesced reports.
  void FlushReports();

  // Relative control input: fractional steps accumulate until they make a whole step, which is
  // written as an undoable change.
  void StepValueWithUndo(std::int64_t caller, double delta, data::DataValue<double>& value, double& accumulator);

 private:
  struct Key {
    std::uint32_t nodeId;
    std::uint32_t parameterId;
    std::uint32_t serial;
    auto operator<=>(const Key&) const = default;
  };
  struct Binding;
  using Bindings = std::map<Key, std::unique_ptr<Binding>>;

  // The change of the new binding, or nothing for a value of a type that is never bound.
  std::optional<ParameterBindingChange> CreateBinding(data::DataValueBase& value, std::uint32_t nodeId,
                                                      const audio::Parameter& parameter, bool sendAtOnce,
                                                      std::optional<double> initialValue);
  template <typename T>
  std::optional<ParameterBindingChange> CreateTypedBinding(data::DataValue<T>& value, std::uint32_t nodeId,
                                                           const audio::Parameter& parameter, bool sendAtOnce,
                                                           std::optional<double> initialValue);
  // Removes the node's bindings the predicate picks and tells the listeners once.
  template <typename Predicate>
  void RemoveWhere(std::uint32_t nodeId, Predicate predicate);
  Bindings::iterator Erase(Bindings::iterator binding);
  Binding* Find(const Key& key) const;
  // The node's bindings, in key order.
  std::pair<Bindings::const_iterator, Bindings::const_iterator> NodeRange(std::uint32_t nodeId) const;
  // Writes with an undo step merged into an open action that already takes the value, or a new
  // one begun for the caller and key; nothing without an action list.
  void SetWithUndo(data::DataValueBase& value, std::int64_t caller, std::int32_t key,
                   const std::function<void()>& set) const;

  Bindings bindings_;
  std::unordered_set<Binding*> pendingReports_;
  SendParameter sendParameter_;
  BindingsChanged bindingsChanged_;
  data::DataRegistry& registry_;
  data::CallerID callerId_;
  std::uint32_t nextSerial_ = 0;
  std::pair<std::int32_t, double> lastSummary_{0, 0.0};
};

// The value matches an endpoint path: its name is the path's last segment and its group is
// selected by the rest, down from the node the value belongs to.
bool MatchesEndpoint(const data::DataValueBase& value, std::string_view path);

}  // namespace velmor::tidewheel
