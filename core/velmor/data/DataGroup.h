#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "velmor/data/BatchCount.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/Data.h"
#include "velmor/data/Id.h"
#include "velmor/thread/Lifetime.h"

namespace velmor::data {

class DataGroupFactory;
class DataGroupSerialization;
class DataValueBase;
template <typename T>
class DataValue;

// An inner node of the data tree: owns typed values and typed child groups, admits children
// by its child-type table, and records, announces and reports every insertion and removal.
// A callback it calls may destroy it (by removing it from its parent): its operations then
// return without touching anything of it.
class DataGroup : public Data {
 public:
  enum class Cardinality { One = 0, Many = 1 };

  struct ChildType {
    std::string key;
    Cardinality cardinality;
    friend bool operator==(const ChildType&, const ChildType&) = default;
  };

  struct ChildEntry {
    std::unique_ptr<DataGroup> child;
    std::uint32_t order;
  };

  // Base of the interfaces through which a group's command handlers reach the engine or view.
  class ControllerInterface {
   public:
    virtual ~ControllerInterface() = default;
  };

  using ChildCallbacks = CallbackHandleList<DataGroup&, unsigned>;
  using Lifetime = thread::Lifetime<DataGroup>;

  // The name is the group's type key.
  DataGroup(std::string name, const char* description, std::vector<ChildType> childTypes);
  // Destroys its callbacks, then its children silently, then its values.
  ~DataGroup() override;

  std::optional<std::string> GetEndpoint(const DataGroup* ancestor) const override;
  // Moves the group, its values and all its descendants into the registry.
  void SetRegistry(DataRegistry* registry) override;
  // The identifier a reference text stands for; the base knows none.
  virtual Id ResolveIdReference(const std::string& valueName, const std::string& reference);

  const char* GetDescription() const { return description_; }
  // The child types the group admits, in declaration order.
  const std::vector<ChildType>& GetChildTypes() const { return childTypes_; }

  // Takes the value in (registry, ownership, parent); its index in the value list.
  int RegisterValue(std::unique_ptr<DataValueBase> value);
  // Declares a value owned by the group (defined in DataValue.h).
  template <typename T>
  DataValue<T>* AddValue(const char* name, T defaultValue, const char* description, bool excludedFromUndo,
                         bool fullSerialisationOnly);
  // The first value of that name, or null.
  DataValueBase* GetValue(std::string_view name) const;
  const std::vector<std::unique_ptr<DataValueBase>>& GetValues() const { return values_; }

  // The child always ends up in the group or destroyed; refusals are logged. The child, or null
  // when it was refused or a callback destroyed this group (and the child with it).
  DataGroup* InsertChild(std::unique_ptr<DataGroup> child, unsigned index, std::optional<std::uint32_t> order,
                         const CallerID* caller);
  // Inserts at the default index; the result of InsertChild.
  DataGroup* AddChild(std::unique_ptr<DataGroup> child);
  DataGroup* AddChildFromCaller(std::unique_ptr<DataGroup> child, const CallerID* caller);
  // Removes and destroys a child, its own children first; anything else is left alone. False
  // when it refused: the child is not here or is being inserted or removed already.
  bool RemoveChild(DataGroup* child, const CallerID* caller);
  // Removes every child, latest first.
  void RemoveAllChildren(const CallerID* caller);

  bool IsChildAllowed(const DataGroup& child) const;
  unsigned GetInsertionIndex(const DataGroup& child) const;
  DataGroup* GetChild(std::string_view key, int index) const;
  // The child as its declared class; null when there is none or it is of another class.
  template <typename T>
  T* GetTypedChild(std::string_view key, int index) const {
    return dynamic_cast<T*>(GetChild(key, index));
  }
  std::vector<DataGroup*> GetChildren(std::string_view key) const;
  // The key's entries in list order without copying; empty when the group has no list for the
  // key. Invalid after any insertion or removal under the key.
  std::span<const ChildEntry> GetChildEntries(std::string_view key) const;
  // The number of children under the key; allocates nothing.
  std::size_t GetChildCount(std::string_view key) const;
  // All children in global order.
  std::vector<DataGroup*> GetAllChildren() const;
  // Calls the function for every child in global order with its index within its key.
  void ForEachChild(const std::function<void(std::unique_ptr<DataGroup>&, unsigned)>& function);
  void ForEachChild(const std::function<void(const DataGroup&, unsigned)>& function) const;
  // The child's index within its key, or -1.
  int GetChildIndex(const DataGroup& child) const;
  // Stable re-sort of the list of a sorted child's key after its sort value changed.
  void RepositionSortedChild(const DataGroup& child);

  // One endpoint segment ("key" or "key[index]"): the child it names, or null.
  DataGroup* GetChildBySegment(std::string_view segment) const;
  // A dotted endpoint relative to this group: a value or a group, or null.
  Data* FindByEndpoint(std::string_view endpoint) const;

  // Subscriptions without owner; the subscriber drops the handles before the group dies.
  // The inserted callback is called at once for every present child, in global order.
  std::unique_ptr<CallbackHandleBase> AddChildInsertedCallback(ChildCallbacks::Function function,
                                                               const CallerID* caller);
  std::unique_ptr<CallbackHandleBase> AddChildRemovedCallback(ChildCallbacks::Function function,
                                                              const CallerID* caller);
  std::unique_ptr<CallbackHandleBase> AddChildAboutToBeRemovedCallback(ChildCallbacks::Function function,
                                                                       const CallerID* caller);
  std::unique_ptr<CallbackHandleBase> AddChildRemovedByIdCallback(std::int32_t childId, std::function<void()> function,
                                                                  const CallerID* caller);
  std::unique_ptr<CallbackHandleBase> AddPreCopyCallback(std::function<void()> function, const CallerID* caller);

  // How the tree is written and how groups are built from text; a non-null one is also given
  // to every group below.
  void SetSerializer(DataGroupSerialization* serializer);
  void SetFactory(DataGroupFactory* factory);
  DataGroupSerialization* GetSerializer() const { return serializer_; }
  DataGroupFactory* GetFactory() const { return factory_; }

  // Takes the children and values of a group of the same type; the source is left without
  // children and must be discarded. False (logged), with nothing changed, when the types differ
  // or the source's children hold an identifier that another of them, or a node of the registry
  // that is not below this group's children, holds too.
  bool ReplaceContent(DataGroup& source, const CallerID* caller);
  // Every identifier value of this tree holding the old identifier is set to the new one.
  void ReplaceIdValues(std::int32_t oldId, std::int32_t newId);
  // A copy of the whole tree, built by the factory, whose identifier values that referred
  // into the source tree refer into the copy; null when the factory yields no root.
  static std::unique_ptr<DataGroup> DeepCopy(DataGroup& source, DataGroupFactory& factory);

  // Expires when the group is destroyed: lets whoever calls out find out whether it survived.
  std::weak_ptr<Lifetime> GetLifetime() const { return lifetime_; }

  // The implementation stored under interface type T, or null.
  template <typename T>
  T* GetControllerInterface() const {
    static_assert(std::is_base_of_v<ControllerInterface, T>);
    const auto entry = controllerInterfaces_.find(std::type_index(typeid(T)));
    return entry == controllerInterfaces_.end() ? nullptr : static_cast<T*>(entry->second);
  }
  // Stores or replaces the implementation under interface type T (not owned).
  template <typename T>
  void SetControllerInterface(T* implementation) {
    static_assert(std::is_base_of_v<ControllerInterface, T>);
    controllerInterfaces_[std::type_index(typeid(T))] = implementation;
  }
  // Erases the entry under T when it still holds this implementation.
  template <typename T>
  void RemoveControllerInterface(const T* implementation) {
    static_assert(std::is_base_of_v<ControllerInterface, T>);
    const auto entry = controllerInterfaces_.find(std::type_index(typeid(T)));
    if (entry != controllerInterfaces_.end() && entry->second == implementation) {
      controllerInterfaces_.erase(entry);
    }
  }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using ChildLists = std::unordered_map<std::string, std::vector<ChildEntry>, KeyHash, std::equal_to<>>;

  bool IsOpenPolicy() const;
  bool IsClosedPolicy() const;
  bool WritesIndexOf(const DataGroup& child) const;
  const std::vector<ChildEntry>* FindList(std::string_view key) const;
  std::vector<ChildEntry>* FindList(std::string_view key);
  // Tells the children from that index on where they now stand in the list.
  static void Renumber(std::vector<ChildEntry>& list, std::size_t from);
  void AnnounceInsertion(DataGroup& child, unsigned index);
  // Raises every batch counter of the group by one; nothing when a callback destroyed the group.
  std::vector<DataValue<BatchCount>*> RaiseBatchCounts(bool merge);
  // Why the incoming trees cannot join this group's registry: an identifier two of their nodes
  // hold, or one that a registered node holds. With `replacing`, nodes below this group's
  // children do not count: a replacement removes them first.
  std::optional<std::string> FindIdentifierClash(const std::vector<DataGroup*>& incoming, bool replacing) const;
  std::optional<std::string> CheckIdentifier(const Data& node, std::unordered_set<std::int32_t>& seen,
                                             bool replacing) const;
  // Whether the node is a child group of this group or lies below one.
  bool IsInChildTree(const Data& node) const;
  static std::unique_ptr<DataGroup> CopyTree(DataGroup& source, DataGroupFactory& factory,
                                             std::unordered_map<std::int32_t, std::int32_t>& copiedIds,
                                             std::vector<DataValue<Id>*>& idValues);

  // The group built from the command's "data" by this group's serialiser and factory; null
  // with the refusal filled in when it cannot be built.
  std::unique_ptr<DataGroup> GroupFromData(const DataCommand& command, CommandResponse& refusal) const;
  CommandResponse HandleRequestAllData(const DataCommand& command, const CallerID& caller);
  CommandResponse HandleDidRequestAllData(const DataCommand& command, const CallerID& caller);
  CommandResponse HandleInsertChildGroup(const DataCommand& command, const CallerID& caller);
  CommandResponse HandleRemoveChildGroup(const DataCommand& command, const CallerID& caller);
  // Hands every entry of the lists, in global order, to the function with its index.
  template <typename Lists, typename Function>
  static void VisitInGlobalOrder(Lists& lists, Function&& function);

  // Destroyed in the reverse of this order: callbacks, children, pre-copy callbacks, values.
  const char* description_;
  std::vector<ChildType> childTypes_;
  std::vector<std::unique_ptr<DataValueBase>> values_;
  CallbackHandleList<> preCopyCallbacks_;
  ChildLists children_;
  // Counts the changes of the child lists, so that a walk over them notices those of callbacks.
  std::uint64_t listChanges_ = 0;
  std::uint32_t nextOrder_ = 0;
  ChildCallbacks insertedCallbacks_;
  ChildCallbacks removedCallbacks_;
  std::map<std::int32_t, CallbackHandleList<>> removedByIdCallbacks_;
  ChildCallbacks aboutToRemoveCallbacks_;
  DataGroupSerialization* serializer_ = nullptr;
  DataGroupFactory* factory_ = nullptr;
  std::unordered_set<const DataGroup*> busyChildren_;
  std::unordered_map<std::type_index, ControllerInterface*> controllerInterfaces_;
  // The index within the parent's list of the key, kept by the parent.
  std::size_t childPosition_ = 0;
  // Last, so that it expires first.
  std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>(this);
};

// The open policy: children of any key, any number of them.
extern const std::vector<DataGroup::ChildType> ALLOW_ANY_CHILDREN;
// The closed policy: no children.
extern const std::vector<DataGroup::ChildType> ALLOW_NO_CHILDREN;

}  // namespace velmor::data
