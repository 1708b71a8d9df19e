#include "velmor/data/DataGroup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "velmor/Constants.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/BatchCountGuard.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerialization.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/SortedDataGroup.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

const std::vector<DataGroup::ChildType> ALLOW_ANY_CHILDREN = {{"ALLOW_ANY_CHILDREN", DataGroup::Cardinality::One}};
const std::vector<DataGroup::ChildType> ALLOW_NO_CHILDREN = {{"ALLOW_NO_CHILDREN", DataGroup::Cardinality::One}};

namespace {

constexpr const char* kNoSerializerOrFactory =
    "This DataGroup does not have a data group serializer/data group factory set";

// Marks a child as being inserted or removed for as long as the operation runs, unless the
// group holding the marks is destroyed meanwhile.
class BusyChild {
 public:
  BusyChild(std::unordered_set<const DataGroup*>& busy, const DataGroup* child, std::weak_ptr<DataGroup::Lifetime> alive)
      : busy_(busy), child_(child), alive_(std::move(alive)) {
    busy_.insert(child_);
  }
  ~BusyChild() {
    if (!alive_.expired()) busy_.erase(child_);
  }
  BusyChild(const BusyChild&) = delete;
  BusyChild& operator=(const BusyChild&) = delete;

 private:
  std::unordered_set<const DataGroup*>& busy_;
  const DataGroup* child_;
  std::weak_ptr<DataGroup::Lifetime> alive_;
};

const SortedDataGroup* AsSorted(const DataGroup& group) { return dynamic_cast<const SortedDataGroup*>(&group); }

// Whether the entry's child sorts strictly before the sorted group.
bool EntrySortsBefore(const DataGroup::ChildEntry& entry, const SortedDataGroup& sorted) {
  const auto* other = AsSorted(*entry.child);
  return other != nullptr && other->SortsBefore(sorted);
}

// Where a walk over several child lists stands in one of them.
template <typename List>
struct ListCursor {
  List* list;
  std::size_t position;
  std::uint32_t order;  // of the entry at the position
  std::size_t rank;     // the list's place in the walk over the lists
};

// Heap order of cursors: on top the smallest order number or, latest first, the largest; on
// equal numbers the list met first.
template <typename List>
auto HeapOrder(bool latestFirst) {
  return [latestFirst](const ListCursor<List>& a, const ListCursor<List>& b) {
    if (a.order != b.order) return latestFirst ? a.order < b.order : a.order > b.order;
    return a.rank > b.rank;
  };
}

// A heap of cursors at the first (or, latest first, the last) entry of every list that has one.
template <typename Lists>
auto MakeCursorHeap(Lists& lists, bool latestFirst) {
  using List = std::remove_reference_t<decltype((lists.begin()->second))>;
  std::vector<ListCursor<List>> cursors;
  for (auto& [key, list] : lists) {
    if (list.empty()) continue;
    const std::size_t position = latestFirst ? list.size() - 1 : 0;
    cursors.push_back({&list, position, list[position].order, cursors.size()});
  }
  std::make_heap(cursors.begin(), cursors.end(), HeapOrder<List>(latestFirst));
  return cursors;
}

std::unique_ptr<DataCommand> MakeInsertCommand(const DataGroup& group, unsigned index, std::uint32_t order,
                                               const DataGroup& child) {
  auto command = std::make_unique<DataCommand>("InsertChildGroup", group.GetId(), group.GetName());
  command->AddParameter("index", index);
  command->AddParameter("order", order);
  command->AddGroupParameter("data", child, *group.GetSerializer());
  return command;
}

std::unique_ptr<DataCommand> MakeRemoveCommand(const DataGroup& group, unsigned index, const std::string& key) {
  auto command = std::make_unique<DataCommand>("RemoveChildGroup", group.GetId(), group.GetName());
  command->AddParameter("index", index);
  command->AddParameter("type", key);
  return command;
}

// The undo list when it records now and the group can write the children it records, else null.
ActionList* RecordingList(const DataGroup& group) {
  return group.GetSerializer() != nullptr ? group.GetRecordingList() : nullptr;
}

// The index text of a segment read like the standard text-to-integer conversion; -1 when
// no number can be read or it is out of range.
int ReadSegmentIndex(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (end == copy.c_str() || errno == ERANGE || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    return -1;
  }
  return static_cast<int>(value);
}

}  // namespace

DataGroup::DataGroup(std::string name, const char* description, std::vector<ChildType> childTypes)
    : Data(std::move(name)), description_(description), childTypes_(std::move(childTypes)) {
  AddCommand("RequestAllData", "Asking for a serialized version of this data group", &DataGroup::HandleRequestAllData);
  AddCommand("DidRequestAllData", "We requested data and this is the response, overwrite our data with this data",
             &DataGroup::HandleDidRequestAllData);
  AddCommand("InsertChildGroup", "Add a child group given the index", &DataGroup::HandleInsertChildGroup);
  AddCommand("DidInsertChildGroup", "Add a child group given the index", &DataGroup::HandleInsertChildGroup);
  AddCommand("RemoveChildGroup", "Remove a child group given the index", &DataGroup::HandleRemoveChildGroup);
  AddCommand("DidRemoveChildGroup", "Remove a child group given the index", &DataGroup::HandleRemoveChildGroup);
}

DataGroup::~DataGroup() = default;

Id DataGroup::ResolveIdReference(const std::string& /*valueName*/, const std::string& /*reference*/) {
  VELMOR_LOG_ERROR(Data) << "The data group type " << GetName() << " does not have custom reference resolution for Ids";
  return Id(INVALID_ID);
}

bool DataGroup::IsOpenPolicy() const { return childTypes_ == ALLOW_ANY_CHILDREN; }
bool DataGroup::IsClosedPolicy() const { return childTypes_ == ALLOW_NO_CHILDREN; }

const std::vector<DataGroup::ChildEntry>* DataGroup::FindList(std::string_view key) const {
  const auto list = children_.find(key);
  return list == children_.end() ? nullptr : &list->second;
}

std::vector<DataGroup::ChildEntry>* DataGroup::FindList(std::string_view key) {
  const auto list = children_.find(key);
  return list == children_.end() ? nullptr : &list->second;
}

int DataGroup::RegisterValue(std::unique_ptr<DataValueBase> value) {
  if (GetRegistry() != nullptr) value->SetRegistry(GetRegistry());
  DataValueBase* raw = value.get();
  values_.push_back(std::move(value));
  raw->parent_ = this;
  return static_cast<int>(values_.size()) - 1;
}

DataValueBase* DataGroup::GetValue(std::string_view name) const {
  for (const auto& value : values_) {
    if (value->GetName() == name) return value.get();
  }
  return nullptr;
}

bool DataGroup::IsChildAllowed(const DataGroup& child) const {
  if (IsClosedPolicy()) return false;
  if (IsOpenPolicy()) return true;
  const std::string& key = child.GetName();
  const auto row = std::find_if(childTypes_.begin(), childTypes_.end(), [&](const auto& type) { return type.key == key; });
  if (row == childTypes_.end()) {
    VELMOR_LOG_ERROR(Data) << "A group of type '" << key << "' will never be added to a group of type '" << GetName()
                           << "'";
    return false;
  }
  if (row->cardinality == Cardinality::Many) return true;
  const auto* list = FindList(key);
  if (list == nullptr || list->empty()) return true;
  VELMOR_LOG_ERROR(Data) << "DataGroup has one to one relationship with the child type you're trying to add: `" << key
                         << "`, but you have one child of that type already! Parent type is `" << GetName() << "`";
  return false;
}

unsigned DataGroup::GetInsertionIndex(const DataGroup& child) const {
  const auto* list = FindList(child.GetName());
  if (list == nullptr) return 0;
  const auto* sorted = AsSorted(child);
  if (sorted == nullptr) return static_cast<unsigned>(list->size());
  // Upper bound: after every sibling the candidate does not sort before.
  const auto position = std::upper_bound(list->begin(), list->end(), *sorted, [](const SortedDataGroup& candidate,
                                                                                const ChildEntry& entry) {
    const auto* other = AsSorted(*entry.child);
    return other != nullptr && candidate.SortsBefore(*other);
  });
  return static_cast<unsigned>(position - list->begin());
}

DataGroup* DataGroup::InsertChild(std::unique_ptr<DataGroup> child, unsigned index, std::optional<std::uint32_t> order,
                                  const CallerID* caller) {
  if (!child) return nullptr;
  const std::string key = child->GetName();
  if (busyChildren_.contains(child.get())) {
    VELMOR_LOG_ERROR(Data) << "You're trying to add `" << key << "` to `" << GetName()
                           << "` within its own add/remove callbacks, the addtion will not proceed";
    return nullptr;
  }
  const std::weak_ptr<Lifetime> alive = lifetime_;
  const BusyChild busy(busyChildren_, child.get(), alive);
  auto& list = children_[key];
  ++listChanges_;  // even a new empty list may change the walk over the lists
  if (index > list.size()) {
    VELMOR_LOG_ERROR(Data) << "You can only insert a child group inside the list of child groups.";
    return nullptr;
  }
  if (child->GetParent() != nullptr) {
    VELMOR_LOG_ERROR(Data) << "Should not add a group: `" << key << "` when it already has a parent: `"
                           << child->GetParent()->GetName() << "`";
  }
  if (!IsChildAllowed(*child)) return nullptr;

  DataGroup& inserted = *child;
  inserted.parent_ = this;
  if (auto* sorted = dynamic_cast<SortedDataGroup*>(&inserted)) {
    if (DataValueBase* sortValue = sorted->GetSortValue()) sortValue->SetSortKey(true);
  }
  std::uint32_t chosenOrder = 0;
  if (order) {
    chosenOrder = *order;
  } else if (index == list.size()) {
    chosenOrder = nextOrder_++;
  } else {
    chosenOrder = list[index].order;
  }
  list.insert(list.begin() + index, ChildEntry{std::move(child), chosenOrder});
  Renumber(list, index);

  DataRegistry* registry = GetRegistry();
  if (registry == nullptr) {
    insertedCallbacks_.Invoke(inserted, index, caller);
    return alive.expired() ? nullptr : &inserted;
  }
  inserted.SetRegistry(registry);
  if (serializer_ != nullptr && factory_ != nullptr) {
    inserted.SetSerializer(serializer_);
    inserted.SetFactory(factory_);
    AnnounceInsertion(inserted, index);
  }
  ScopedAction action;
  if (ActionList* list = RecordingList(*this)) {
    action.BeginUnlessAllowed(*list, GetId(), key);
    list->AddChange({MakeRemoveCommand(*this, index, key), MakeInsertCommand(*this, index, chosenOrder, inserted)},
                    false);
  }
  insertedCallbacks_.Invoke(inserted, index, caller);
  return alive.expired() ? nullptr : &inserted;
}

void DataGroup::Renumber(std::vector<ChildEntry>& list, std::size_t from) {
  for (std::size_t position = from; position < list.size(); ++position) list[position].child->childPosition_ = position;
}

void DataGroup::AnnounceInsertion(DataGroup& child, unsigned index) {
  DataRegistry* registry = GetRegistry();
  if (!registry->AcceptsChangeMessages()) return;
  DataCommand message("DidInsertChildGroup", GetId(), GetName());
  message.AddParameter("index", index);
  message.AddGroupParameter("data", child, *serializer_);
  registry->SendChangeMessage(message);
}

DataGroup* DataGroup::AddChild(std::unique_ptr<DataGroup> child) { return AddChildFromCaller(std::move(child), nullptr); }

DataGroup* DataGroup::AddChildFromCaller(std::unique_ptr<DataGroup> child, const CallerID* caller) {
  if (!child) return nullptr;
  const unsigned index = GetInsertionIndex(*child);
  return InsertChild(std::move(child), index, std::nullopt, caller);
}

bool DataGroup::RemoveChild(DataGroup* child, const CallerID* caller) {
  if (child == nullptr) return false;
  const std::string key = child->GetName();
  if (busyChildren_.contains(child)) {
    VELMOR_LOG_ERROR(Data) << "You're trying to remove `" << key << "` from `" << GetName()
                           << "` within its own add/remove callbacks, the removal will not proceed";
    return false;
  }
  const std::weak_ptr<Lifetime> alive = lifetime_;
  const BusyChild busy(busyChildren_, child, alive);
  if (GetChildIndex(*child) < 0) return false;

  ScopedAction action;
  if (ActionList* list = RecordingList(*this)) {
    action.BeginUnlessAllowed(*list, GetId(), key);
  }
  // Raised for good: the child's observers see a batch that never closes while it goes. Any
  // callback from here on may destroy this group, and the busy child with it.
  child->RaiseBatchCounts(true);
  if (alive.expired()) return true;
  child->RemoveAllChildren(caller);
  if (alive.expired()) return true;
  aboutToRemoveCallbacks_.Invoke(*child, static_cast<unsigned>(GetChildIndex(*child)), caller);
  if (alive.expired()) return true;

  // The callbacks may have inserted siblings.
  const int found = GetChildIndex(*child);
  if (found < 0) return false;
  const auto index = static_cast<unsigned>(found);
  auto& list = *FindList(key);
  child->parent_ = nullptr;
  if (ActionList* actionList = RecordingList(*this)) {
    actionList->AddChange(
        {MakeInsertCommand(*this, index, list[index].order, *child), MakeRemoveCommand(*this, index, key)}, false);
  }
  const std::unique_ptr<DataGroup> removed = std::move(list[index].child);
  list.erase(list.begin() + index);
  Renumber(list, index);
  ++listChanges_;

  removedCallbacks_.Invoke(*removed, index, caller);
  if (alive.expired()) return true;
  if (const auto byId = removedByIdCallbacks_.find(removed->GetId()); byId != removedByIdCallbacks_.end()) {
    byId->second.Invoke();
    if (alive.expired()) return true;
    removedByIdCallbacks_.erase(byId);
  }
  DataRegistry* registry = GetRegistry();
  if (registry != nullptr && registry->AcceptsChangeMessages()) {
    DataCommand message("DidRemoveChildGroup", GetId(), GetName());
    message.AddParameter("id", removed->GetId());
    registry->SendChangeMessage(message);
  }
  return true;
}

std::vector<DataValue<BatchCount>*> DataGroup::RaiseBatchCounts(bool merge) {
  std::vector<DataValue<BatchCount>*> raised;
  for (const auto& value : values_) {
    if (auto* counter = dynamic_cast<DataValue<BatchCount>*>(value.get())) raised.push_back(counter);
  }
  const std::weak_ptr<Lifetime> alive = lifetime_;
  for (auto* counter : raised) {
    counter->Set(BatchCount(counter->Get().value + 1), nullptr, false, merge);
    if (alive.expired()) return {};
  }
  return raised;
}

void DataGroup::RemoveAllChildren(const CallerID* caller) {
  if (children_.empty()) return;
  const std::weak_ptr<Lifetime> alive = lifetime_;
  std::vector<std::unique_ptr<BatchCountGuard>> guards;
  for (auto* counter : RaiseBatchCounts(false)) guards.push_back(std::make_unique<BatchCountGuard>(*counter));
  if (alive.expired()) return;
  // Again and again the last child of the list whose last child came latest in the global
  // order. The heap of the lists' last entries is built anew when callbacks changed the lists.
  const auto below = HeapOrder<std::vector<ChildEntry>>(true);
  std::vector<ListCursor<std::vector<ChildEntry>>> lasts;
  bool stale = true;
  std::uint64_t changes = 0;
  while (true) {
    if (stale) {
      lasts = MakeCursorHeap(children_, true);
      changes = listChanges_;
    }
    if (lasts.empty()) break;
    std::pop_heap(lasts.begin(), lasts.end(), below);
    auto& latest = lasts.back();
    const bool removed = RemoveChild(latest.list->back().child.get(), caller);
    if (alive.expired()) return;
    // Refused: the child is being inserted or removed further up. Stop rather than loop.
    if (!removed) break;
    stale = listChanges_ != ++changes;
    if (stale) continue;
    if (latest.list->empty()) {
      lasts.pop_back();
      continue;
    }
    latest.order = latest.list->back().order;
    std::push_heap(lasts.begin(), lasts.end(), below);
  }
  if (std::erase_if(children_, [](const auto& list) { return list.second.empty(); }) != 0) ++listChanges_;
}

DataGroup* DataGroup::GetChild(std::string_view key, int index) const {
  const auto* list = FindList(key);
  if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  return (*list)[static_cast<std::size_t>(index)].child.get();
}

std::span<const DataGroup::ChildEntry> DataGroup::GetChildEntries(std::string_view key) const {
  const auto* list = FindList(key);
  if (list == nullptr) return {};
  return {list->data(), list->size()};
}

std::size_t DataGroup::GetChildCount(std::string_view key) const {
  const auto* list = FindList(key);
  return list == nullptr ? 0 : list->size();
}

std::vector<DataGroup*> DataGroup::GetChildren(std::string_view key) const {
  std::vector<DataGroup*> result;
  if (const auto* list = FindList(key)) {
    for (const auto& entry : *list) result.push_back(entry.child.get());
  }
  return result;
}

template <typename Lists, typename Function>
void DataGroup::VisitInGlobalOrder(Lists& lists, Function&& function) {
  using List = std::remove_reference_t<decltype((lists.begin()->second))>;
  const auto below = HeapOrder<List>(false);
  auto cursors = MakeCursorHeap(lists, false);
  while (!cursors.empty()) {
    std::pop_heap(cursors.begin(), cursors.end(), below);
    auto& next = cursors.back();
    function((*next.list)[next.position], static_cast<unsigned>(next.position));
    if (++next.position == next.list->size()) {
      cursors.pop_back();
    } else {
      next.order = (*next.list)[next.position].order;
      std::push_heap(cursors.begin(), cursors.end(), below);
    }
  }
}

std::vector<DataGroup*> DataGroup::GetAllChildren() const {
  std::vector<DataGroup*> result;
  VisitInGlobalOrder(children_, [&](const ChildEntry& entry, unsigned) { result.push_back(entry.child.get()); });
  return result;
}

void DataGroup::ForEachChild(const std::function<void(std::unique_ptr<DataGroup>&, unsigned)>& function) {
  VisitInGlobalOrder(children_, [&](ChildEntry& entry, unsigned index) { function(entry.child, index); });
}

void DataGroup::ForEachChild(const std::function<void(const DataGroup&, unsigned)>& function) const {
  VisitInGlobalOrder(children_, [&](const ChildEntry& entry, unsigned index) { function(*entry.child, index); });
}

int DataGroup::GetChildIndex(const DataGroup& child) const {
  const auto* list = FindList(child.GetName());
  const std::size_t position = child.childPosition_;
  if (list == nullptr || position >= list->size() || (*list)[position].child.get() != &child) return -1;
  return static_cast<int>(position);
}

void DataGroup::RepositionSortedChild(const DataGroup& child) {
  auto* list = FindList(child.GetName());
  if (list == nullptr) return;
  std::stable_sort(list->begin(), list->end(), [](const ChildEntry& a, const ChildEntry& b) {
    const auto* sortedB = AsSorted(*b.child);
    return sortedB != nullptr && EntrySortsBefore(a, *sortedB);
  });
  Renumber(*list, 0);
  ++listChanges_;
}

void DataGroup::SetRegistry(DataRegistry* registry) {
  Data::SetRegistry(registry);
  if (registry == nullptr) return;
  for (const auto& value : values_) value->SetRegistry(registry);
  ForEachChild([registry](std::unique_ptr<DataGroup>& child, unsigned) { child->SetRegistry(registry); });
}

void DataGroup::SetSerializer(DataGroupSerialization* serializer) {
  if (serializer == nullptr) return;
  serializer_ = serializer;
  ForEachChild([serializer](std::unique_ptr<DataGroup>& child, unsigned) { child->SetSerializer(serializer); });
}

void DataGroup::SetFactory(DataGroupFactory* factory) {
  if (factory == nullptr) return;
  factory_ = factory;
  ForEachChild([factory](std::unique_ptr<DataGroup>& child, unsigned) { child->SetFactory(factory); });
}

std::unique_ptr<CallbackHandleBase> DataGroup::AddChildInsertedCallback(ChildCallbacks::Function function,
                                                                        const CallerID* caller) {
  auto handle = insertedCallbacks_.Add(function, caller);
  // The function may remove children, and with them later ones of the list.
  std::vector<std::pair<DataGroup*, std::weak_ptr<Lifetime>>> present;
  for (DataGroup* child : GetAllChildren()) present.emplace_back(child, child->lifetime_);
  const std::weak_ptr<Lifetime> alive = lifetime_;
  for (const auto& [child, childAlive] : present) {
    if (alive.expired()) break;
    if (childAlive.expired()) continue;
    if (const int index = GetChildIndex(*child); index >= 0) function(*child, static_cast<unsigned>(index));
  }
  return handle;
}

std::unique_ptr<CallbackHandleBase> DataGroup::AddChildRemovedCallback(ChildCallbacks::Function function,
                                                                       const CallerID* caller) {
  return removedCallbacks_.Add(std::move(function), caller);
}

std::unique_ptr<CallbackHandleBase> DataGroup::AddChildAboutToBeRemovedCallback(ChildCallbacks::Function function,
                                                                                const CallerID* caller) {
  return aboutToRemoveCallbacks_.Add(std::move(function), caller);
}

std::unique_ptr<CallbackHandleBase> DataGroup::AddChildRemovedByIdCallback(std::int32_t childId,
                                                                           std::function<void()> function,
                                                                           const CallerID* caller) {
  return removedByIdCallbacks_[childId].Add(std::move(function), caller);
}

std::unique_ptr<CallbackHandleBase> DataGroup::AddPreCopyCallback(std::function<void()> function,
                                                                  const CallerID* caller) {
  return preCopyCallbacks_.Add(std::move(function), caller);
}

bool DataGroup::WritesIndexOf(const DataGroup& child) const {
  if (IsOpenPolicy()) return true;
  return std::any_of(childTypes_.begin(), childTypes_.end(), [&child](const ChildType& type) {
    return type.key == child.GetName() && type.cardinality == Cardinality::Many;
  });
}

std::optional<std::string> DataGroup::GetEndpoint(const DataGroup* ancestor) const {
  DataGroup* parent = GetParent();
  std::string path;
  if (parent != ancestor) {
    if (parent == nullptr) return std::nullopt;
    auto parentPath = parent->GetEndpoint(ancestor);
    if (!parentPath) return std::nullopt;
    path = std::move(*parentPath);
  }
  if (!path.empty()) path += ENDPOINT_SEPARATOR;
  path += GetName();
  if (parent != nullptr && parent->WritesIndexOf(*this)) {
    path += ENDPOINT_INDEX_OPEN;
    path += std::to_string(parent->GetChildIndex(*this));
    path += ENDPOINT_INDEX_CLOSE;
  }
  return path;
}

DataGroup* DataGroup::GetChildBySegment(std::string_view segment) const {
  const auto open = segment.rfind(ENDPOINT_INDEX_OPEN);
  const auto close = segment.rfind(ENDPOINT_INDEX_CLOSE);
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) {
    return GetChild(segment, 0);
  }
  const std::size_t first = open + ENDPOINT_INDEX_OPEN.size();
  return GetChild(segment.substr(0, open), ReadSegmentIndex(segment.substr(first, close - first)));
}

Data* DataGroup::FindByEndpoint(std::string_view endpoint) const {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const auto dot = endpoint.find(ENDPOINT_SEPARATOR, start);
    pieces.push_back(endpoint.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + ENDPOINT_SEPARATOR.size();
  }
  if (std::any_of(pieces.begin(), pieces.end(), [](std::string_view piece) { return piece.empty(); })) {
    VELMOR_LOG_ERROR(Data) << "Endpoint format may contain only non-empty path segments.  Bad endpoint: " << endpoint;
    return nullptr;
  }
  const DataGroup* group = this;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    group = group->GetChildBySegment(pieces[i]);
    if (group == nullptr) return nullptr;
  }
  if (DataValueBase* value = group->GetValue(pieces.back())) return value;
  return group->GetChildBySegment(pieces.back());
}

CommandResponse DataGroup::HandleRequestAllData(const DataCommand& /*command*/, const CallerID& /*caller*/) {
  DataRegistry* registry = GetRegistry();
  if (registry == nullptr || !registry->AcceptsChangeMessages()) {
    const std::string error =
        "Can't send a data change without a central data registry!  We shouldn't even be able to get into this "
        "situation. In: `" + GetName() + "`";
    VELMOR_LOG_ERROR(Data) << error;
    return CommandResponse{CommandResponse::INVALID_COMMAND, error, -1};
  }
  if (serializer_ != nullptr) {
    DataCommand message("DidRequestAllData", GetId(), GetName());
    message.AddGroupParameter("data", *this, *serializer_);
    registry->SendChangeMessage(message);
  }
  return CommandResponse{};
}

std::unique_ptr<DataGroup> DataGroup::GroupFromData(const DataCommand& command, CommandResponse& refusal) const {
  if (serializer_ == nullptr || factory_ == nullptr) {
    refusal = CommandResponse::InvalidCommand(kNoSerializerOrFactory);
    return nullptr;
  }
  std::unique_ptr<DataGroup> group = command.CreateGroupFromParameter("data", *serializer_, *factory_);
  if (!group) refusal = CommandResponse::InvalidCommand("No valid 'data' parameter in command");
  return group;
}

CommandResponse DataGroup::HandleDidRequestAllData(const DataCommand& command, const CallerID& /*caller*/) {
  // Content that could not be applied is reported, not answered as success.
  CommandResponse refusal;
  const std::unique_ptr<DataGroup> source = GroupFromData(command, refusal);
  if (!source) return refusal;
  if (!ReplaceContent(*source, nullptr)) {
    return CommandResponse::InvalidCommand(source->GetName() == GetName()
                                               ? "The requested data holds identifiers that live nodes hold"
                                               : "The requested data is not of this group's type");
  }
  return CommandResponse{};
}

CommandResponse DataGroup::HandleInsertChildGroup(const DataCommand& command, const CallerID& /*caller*/) {
  CommandResponse refusal;
  std::unique_ptr<DataGroup> child = GroupFromData(command, refusal);
  if (!child) return refusal;
  if (!IsChildAllowed(*child)) return CommandResponse::InvalidCommand("Child group not allowed");
  // A node whose identifier is taken would sit in the tree outside the registry.
  if (const auto clash = FindIdentifierClash({child.get()}, false)) return CommandResponse::InvalidCommand(*clash);
  std::uint32_t order = 0;
  command.GetParameter("order", order);
  std::int32_t index = -1;
  if (!command.GetParameter("index", index) || index == -1) {
    index = static_cast<std::int32_t>(GetInsertionIndex(*child));
  }
  const std::weak_ptr<Lifetime> alive = lifetime_;
  // A refused insertion is not a success; InsertChild has logged why. An insertion whose
  // callbacks destroyed this group has taken place.
  if (InsertChild(std::move(child), static_cast<unsigned>(index), order, nullptr) == nullptr && !alive.expired()) {
    return CommandResponse::InvalidCommand("The child group could not be inserted at index " + std::to_string(index));
  }
  return CommandResponse{};
}

CommandResponse DataGroup::HandleRemoveChildGroup(const DataCommand& command, const CallerID& /*caller*/) {
  DataGroup* child = nullptr;
  std::string endpoint;
  std::int32_t index = 0;
  std::int32_t id = 0;
  if (command.GetParameter("endpoint", endpoint)) {
    child = GetChildBySegment(endpoint);
    if (child == nullptr) return CommandResponse::InvalidCommand("Invalid child group endpoint to remove!");
  } else if (command.GetParameter("index", index)) {
    std::string type;
    command.GetParameter("type", type);
    child = GetChild(type, index);
    if (child == nullptr) return CommandResponse::InvalidCommand("No child with provided type and index");
  } else if (command.GetParameter("id", id)) {
    for (const auto& [key, list] : children_) {
      const auto found =
          std::find_if(list.begin(), list.end(), [id](const ChildEntry& entry) { return entry.child->GetId() == id; });
      if (found != list.end()) {
        child = found->child.get();
        break;
      }
    }
    if (child == nullptr) {
      return CommandResponse::InvalidCommand("Invalid child group ID to remove! (" + std::to_string(id) + ")");
    }
  } else {
    return CommandResponse::InvalidCommand("No valid 'endpoint', 'index', or 'id' parameter in command!");
  }
  RemoveChild(child, nullptr);
  return CommandResponse{};
}

bool DataGroup::ReplaceContent(DataGroup& source, const CallerID* caller) {
  if (source.GetName() != GetName()) {
    VELMOR_LOG_ERROR(Data) << "These groups are not the same type!  Can't replace: `" << GetName()
                           << "` with: `" << source.GetName() << "`";
    return false;
  }
  if (const auto clash = FindIdentifierClash(source.GetAllChildren(), true)) {
    VELMOR_LOG_ERROR(Data) << *clash;
    return false;
  }
  // From here on a callback may destroy this group; the replacement then ends.
  const std::weak_ptr<Lifetime> alive = lifetime_;
  source.ReplaceIdValues(source.GetId(), GetId());
  RemoveAllChildren(caller);
  if (alive.expired()) return true;
  std::vector<std::unique_ptr<DataGroup>> incoming;
  source.ForEachChild([&incoming](std::unique_ptr<DataGroup>& child, unsigned) {
    child->parent_ = nullptr;
    incoming.push_back(std::move(child));
  });
  source.children_.clear();
  for (auto& child : incoming) {
    AddChild(std::move(child));
    if (alive.expired()) return true;
  }

  std::vector<std::string> unchanged;
  for (const auto& value : values_) unchanged.push_back(value->GetName());
  for (const auto& value : source.values_) {
    DataValueBase* target = GetValue(value->GetName());
    if (target == nullptr) {
      VELMOR_LOG_ERROR(Data) << "Could not find data value of the given type: " << value->GetName();
      continue;
    }
    // A value of the same type is copied as it is: the text form would round doubles and
    // colours and split list elements that hold commas.
    if (!target->AssignValue(*value)) target->FromString(value->ToString());
    std::erase(unchanged, value->GetName());
  }
  if (!unchanged.empty()) {
    VELMOR_LOG_ERROR(Data) << "Not all data values were changed!  You have a mismatched number of values for some "
                              "reason! In: `"
                           << GetName() << "`";
  }
  return true;
}

std::optional<std::string> DataGroup::FindIdentifierClash(const std::vector<DataGroup*>& incoming,
                                                          bool replacing) const {
  std::unordered_set<std::int32_t> seen;
  std::vector<const DataGroup*> pending(incoming.begin(), incoming.end());
  while (!pending.empty()) {
    const DataGroup* group = pending.back();
    pending.pop_back();
    if (auto clash = CheckIdentifier(*group, seen, replacing)) return clash;
    for (const auto& value : group->values_) {
      if (auto clash = CheckIdentifier(*value, seen, replacing)) return clash;
    }
    for (const auto& [key, list] : group->children_) {
      for (const ChildEntry& entry : list) pending.push_back(entry.child.get());
    }
  }
  return std::nullopt;
}

std::optional<std::string> DataGroup::CheckIdentifier(const Data& node, std::unordered_set<std::int32_t>& seen,
                                                      bool replacing) const {
  const std::int32_t id = node.GetId();
  if (!seen.insert(id).second) {
    return "The identifier " + std::to_string(id) + " is held by more than one incoming node";
  }
  const Data* holder = GetRegistry() != nullptr ? GetRegistry()->Find(id) : nullptr;
  if (holder == nullptr || (replacing && IsInChildTree(*holder))) return std::nullopt;
  return "The identifier " + std::to_string(id) + " of the incoming `" + node.GetName() + "` is already held by `" +
         holder->GetName() + "`";
}

bool DataGroup::IsInChildTree(const Data& node) const {
  for (const Data* below = &node; below->GetParent() != nullptr; below = below->GetParent()) {
    if (below->GetParent() == this) return dynamic_cast<const DataGroup*>(below) != nullptr;
  }
  return false;
}

void DataGroup::ReplaceIdValues(std::int32_t oldId, std::int32_t newId) {
  for (const auto& value : values_) {
    auto* idValue = dynamic_cast<DataValue<Id>*>(value.get());
    if (idValue != nullptr && idValue->Get() == Id(oldId)) idValue->Set(Id(newId), nullptr, false, false);
  }
  ForEachChild([oldId, newId](std::unique_ptr<DataGroup>& child, unsigned) { child->ReplaceIdValues(oldId, newId); });
}

std::unique_ptr<DataGroup> DataGroup::DeepCopy(DataGroup& source, DataGroupFactory& factory) {
  std::unordered_map<std::int32_t, std::int32_t> copiedIds;
  std::vector<DataValue<Id>*> idValues;
  std::unique_ptr<DataGroup> copy = CopyTree(source, factory, copiedIds, idValues);
  for (DataValue<Id>* value : idValues) {
    if (const auto mapped = copiedIds.find(value->Get().value); mapped != copiedIds.end()) {
      value->Set(Id(mapped->second), nullptr, false, false);
    }
  }
  return copy;
}

std::unique_ptr<DataGroup> DataGroup::CopyTree(DataGroup& source, DataGroupFactory& factory,
                                               std::unordered_map<std::int32_t, std::int32_t>& copiedIds,
                                               std::vector<DataValue<Id>*>& idValues) {
  std::unique_ptr<DataGroup> copy = factory.Create(source.GetName());
  if (!copy) return nullptr;
  source.preCopyCallbacks_.Invoke();
  for (const auto& value : source.values_) {
    DataValueBase* target = copy->GetValue(value->GetName());
    if (target != nullptr) {
      target->CopyFrom(*value);
    } else {
      auto clone = value->Clone();
      target = clone.get();
      copy->RegisterValue(std::move(clone));
    }
    copiedIds.try_emplace(value->GetId(), target->GetId());
    auto* idValue = dynamic_cast<DataValue<Id>*>(target);
    if (idValue != nullptr && idValue->Get() != Id(INVALID_ID)) idValues.push_back(idValue);
  }
  source.ForEachChild([&](std::unique_ptr<DataGroup>& child, unsigned) {
    std::vector<DataValue<Id>*> childIdValues;
    std::unique_ptr<DataGroup> childCopy = CopyTree(*child, factory, copiedIds, childIdValues);
    // The values of a copy the group refuses are gone with it.
    if (childCopy && copy->AddChild(std::move(childCopy)) != nullptr) {
      idValues.insert(idValues.end(), childIdValues.begin(), childIdValues.end());
    }
  });
  copiedIds.try_emplace(source.GetId(), copy->GetId());
  return copy;
}

}  // namespace velmor::data
