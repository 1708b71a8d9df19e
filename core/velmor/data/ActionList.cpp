#include "velmor/data/ActionList.h"

#include <algorithm>
#include <iterator>

#include <rapidjson/document.h>

#include "velmor/Time.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/JsonText.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

namespace {

// The identifier a command is addressed to, or -1 for one addressed by endpoint.
std::int32_t TargetOf(const DataCommand& command) {
  return command.GetAddressType() == DataCommand::AddressType::Id ? command.GetId() : Data::INVALID_ID;
}

}  // namespace

ActionList::ScopedSuspend::ScopedSuspend(ActionList* list) {
  if (list == nullptr || list->suspended_) return;
  list_ = list;
  list_->suspended_ = true;
}

ActionList::ScopedSuspend::~ScopedSuspend() {
  if (list_ != nullptr) list_->suspended_ = false;
}

ActionList::ScopedResume::ScopedResume(ActionList* list) {
  if (list == nullptr || !list->suspended_ || list->replaying_) return;
  list_ = list;
  list_->suspended_ = false;
}

ActionList::ScopedResume::~ScopedResume() {
  if (list_ != nullptr) list_->suspended_ = true;
}

ActionList::ActionList(DataRegistry& registry) : registry_(registry), position_(history_.end()) {}

template <typename Notification>
void ActionList::Tell(Notification notification) {
  // A listener may leave while it is told.
  const std::vector<Listener*> listeners(listeners_.begin(), listeners_.end());
  for (Listener* listener : listeners) {
    if (listeners_.contains(listener)) (listener->*notification)(*this);
  }
}

int ActionList::OpenAction(Action action) {
  const int id = nextActionId_++;
  action.id = id;
  pending_.push_back(std::move(action));
  openActions_[id] = &pending_.back();
  return id;
}

int ActionList::BeginAction(std::string title) {
  if (suspended_) return -1;
  Action action;
  action.title = std::move(title);
  return OpenAction(std::move(action));
}

int ActionList::BeginAction(std::int64_t startTime, std::int32_t mergeKey, std::string title) {
  if (suspended_) return -1;
  Action action;
  action.title = std::move(title);
  action.startTime = startTime;
  action.mergeable = true;
  action.mergeKey = mergeKey;
  return OpenAction(std::move(action));
}

bool ActionList::StartMouseAction(std::vector<std::int32_t> allowedDataIds, std::string title) {
  if (suspended_ || openActions_.contains(mouseActionId_)) return false;
  const bool covered =
      allowedDataIds.empty()
          ? !openActions_.empty()
          : std::any_of(openActions_.begin(), openActions_.end(), [&](const auto& open) {
              return std::all_of(allowedDataIds.begin(), allowedDataIds.end(),
                                 [&](std::int32_t id) { return Allows(*open.second, id); });
            });
  if (covered) return false;
  Action action;
  action.title = std::move(title);
  action.startTime = time::MonotonicMilliseconds();
  action.mergeable = true;
  action.mouse = true;
  action.allowedDataIds.insert(allowedDataIds.begin(), allowedDataIds.end());
  action.mouseOpen = true;
  mouseActionId_ = OpenAction(std::move(action));
  BeginUndoBlock();
  return true;
}

void ActionList::EndMouseAction() {
  if (Action* action = FindOpenAction(mouseActionId_)) {
    action->endTime = time::MonotonicMilliseconds();
    EndAction(mouseActionId_);
  }
  mouseActionId_ = -1;
}

ActionList::Action* ActionList::TakeOpenAction(int actionId) {
  const auto open = openActions_.find(actionId);
  if (open == openActions_.end()) return nullptr;
  Action* action = open->second;
  openActions_.erase(open);
  if (action->mouseOpen) {
    action->mouseOpen = false;
    EndUndoBlock();
  }
  if (action->changes.empty()) {
    EraseFromPending(*action);
    return nullptr;
  }
  return action;
}

void ActionList::EndAction(int actionId) {
  Action* action = TakeOpenAction(actionId);
  if (action == nullptr) return;
  Close(FindInHistory(*action));
  Tell(&Listener::OnActionListChanged);
}

void ActionList::CancelAction(int actionId) {
  Action* action = TakeOpenAction(actionId);
  if (action == nullptr) return;
  ReplayUndo(*action);
  EraseFromHistory(FindInHistory(*action));
  Tell(&Listener::OnActionListChanged);
}

void ActionList::Close(Actions::iterator closed) {
  Action& action = *closed;
  if (!action.endTime) action.endTime = action.startTime;
  if (!action.mergeable) return;
  auto predecessor = closed;
  for (int looked = 0; looked < kMergeLookBack && predecessor != history_.begin(); ++looked) {
    --predecessor;
    if (CanTake(*predecessor, action)) {
      MergeInto(*predecessor, action);
      EraseFromHistory(closed);
      return;
    }
    if (CanTake(action, *predecessor) && !IsOpenWithChanges(*predecessor)) {
      MergeInto(action, *predecessor);
      EraseFromHistory(predecessor);
      return;
    }
  }
}

bool ActionList::IsOpenWithChanges(const Action& action) const {
  return !action.changes.empty() && std::any_of(openActions_.begin(), openActions_.end(),
                                                 [&action](const auto& open) { return open.second == &action; });
}

ActionList::Action* ActionList::FindOpenAction(int actionId) {
  const auto open = openActions_.find(actionId);
  return open == openActions_.end() ? nullptr : open->second;
}

void ActionList::SetActionTitle(int actionId, std::string title) {
  Action* action = FindOpenAction(actionId);
  if (action == nullptr) {
    VELMOR_LOG_ERROR(Data) << "The active action could not be found";
    return;
  }
  action->title = std::move(title);
}

void ActionList::SetAllowedDataIds(int actionId, std::vector<std::int32_t> dataIds) {
  Action* action = FindOpenAction(actionId);
  if (action == nullptr) {
    VELMOR_LOG_ERROR(Data) << "Failed to find the action to set the allowed data IDs on.";
    return;
  }
  action->allowedDataIds.insert(dataIds.begin(), dataIds.end());
}

void ActionList::AllowAllChanges(int actionId) {
  Action* action = FindOpenAction(actionId);
  if (action == nullptr) {
    VELMOR_LOG_ERROR(Data) << "Failed to find the action to allow all changes on.";
    return;
  }
  action->allowAllChanges = true;
}

bool ActionList::Allows(const Action& action, std::int32_t dataId) const {
  const auto& allowed = action.allowedDataIds;
  if (action.allowAllChanges || allowed.empty() || allowed.contains(dataId)) return true;
  const Data* node = registry_.Find(dataId);
  if (node == nullptr) return false;
  for (const DataGroup* ancestor = node->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (allowed.contains(ancestor->GetId())) return true;
  }
  return false;
}

bool ActionList::IsDataChangeAllowed(std::int32_t dataId) const {
  return std::any_of(openActions_.begin(), openActions_.end(),
                     [&](const auto& open) { return Allows(*open.second, dataId); });
}

int ActionList::FindActionAllowingData(std::int32_t dataId) const {
  for (const auto& [id, action] : openActions_) {
    if (Allows(*action, dataId)) return id;
  }
  return -1;
}

void ActionList::AddChange(Change change, bool merge) {
  if (suspended_ || !change.undo || !change.redo) return;
  const std::int32_t target = TargetOf(*change.redo);
  const auto taker = std::find_if(openActions_.rbegin(), openActions_.rend(),
                                  [&](const auto& open) { return Allows(*open.second, target); });
  if (taker == openActions_.rend()) return;
  Action& action = *taker->second;
  const bool first = action.changes.empty();
  AddToAction(action, std::move(change), merge);
  if (action.title.empty()) {
    if (const Data* node = registry_.Find(TargetOf(*action.changes.front().redo))) {
      action.title = "Change " + node->GetName();
    }
  }
  if (first) EnterHistory(action);
}

void ActionList::AddToAction(Action& action, Change change, bool merge) {
  if (merge && change.redo->GetName() == "SetData") {
    const std::int32_t target = TargetOf(*change.redo);
    for (auto earlier = action.changes.rbegin(); earlier != action.changes.rend(); ++earlier) {
      const std::string& name = earlier->redo->GetName();
      // A removal in between may have taken the value with it: its older change must stay apart.
      if (name == "RemoveChildGroup") break;
      if (name == "SetData" && TargetOf(*earlier->redo) == target) {
        earlier->redo = std::move(change.redo);
        return;
      }
    }
  }
  action.changes.push_back(std::move(change));
}

void ActionList::EnterHistory(Action& action) {
  while (position_ != history_.end()) EraseFromHistory(position_);
  while (history_.size() >= kHistoryLimit) EraseFromHistory(history_.begin());
  const auto entry =
      std::find_if(pending_.begin(), pending_.end(), [&action](const Action& a) { return &a == &action; });
  history_.splice(history_.end(), pending_, entry);
  position_ = history_.end();
  Tell(&Listener::OnActionListChanged);
}

void ActionList::EraseFromHistory(Actions::iterator action) {
  if (position_ == action) ++position_;
  std::erase_if(openActions_, [&](const auto& open) { return open.second == &*action; });
  const bool heldBlock = action->mouseOpen;
  history_.erase(action);
  if (heldBlock) EndUndoBlock();
}

void ActionList::EraseFromPending(const Action& action) {
  pending_.remove_if([&action](const Action& a) { return &a == &action; });
}

ActionList::Actions::iterator ActionList::FindInHistory(const Action& action) {
  return std::find_if(history_.begin(), history_.end(), [&action](const Action& a) { return &a == &action; });
}

bool ActionList::CanTake(const Action& older, const Action& newer) const {
  if (!older.mergeable || !newer.mergeable || !older.startTime || !newer.startTime) return false;
  if (older.mouse && newer.mouse) return false;
  if (*newer.startTime < *older.startTime) return false;
  if (older.endTime && *newer.startTime > *older.endTime + kMergeWindowMilliseconds) return false;
  if (older.mergeKey != -1 && older.mergeKey == newer.mergeKey) return true;
  if (!older.allowedDataIds.empty() && !newer.allowedDataIds.empty() &&
      older.allowedDataIds != newer.allowedDataIds) {
    return false;
  }
  const auto allAllowedBy = [this](const Action& changes, const Action& by) {
    return std::all_of(changes.changes.begin(), changes.changes.end(),
                       [&](const Change& change) { return Allows(by, TargetOf(*change.redo)); });
  };
  if (!allAllowedBy(newer, older)) return false;
  if (!newer.allowAllChanges && !newer.allowedDataIds.empty() && !allAllowedBy(older, newer)) return false;
  if (!older.allowedDataIds.empty() || !newer.allowedDataIds.empty()) return true;
  return std::any_of(older.changes.begin(), older.changes.end(), [&](const Change& a) {
    return std::any_of(newer.changes.begin(), newer.changes.end(),
                       [&](const Change& b) { return TargetOf(*a.redo) == TargetOf(*b.redo); });
  });
}

void ActionList::MergeInto(Action& target, Action& source) {
  for (Change& change : source.changes) AddToAction(target, std::move(change), true);
  source.changes.clear();
  if (source.startTime && (!target.startTime || *source.startTime < *target.startTime)) {
    target.startTime = source.startTime;
  }
  if (target.endTime && source.endTime) target.endTime = std::max(*target.endTime, *source.endTime);
  if (source.mergeKey != -1) target.mergeKey = source.mergeKey;
  target.mouse = target.mouse && source.mouse;
  if (target.allowedDataIds.empty()) target.allowedDataIds = source.allowedDataIds;
}

void ActionList::Undo() {
  if (position_ == history_.begin() || undoBlockCount_ > 0) return;
  // The recorded part of every open action becomes a closed action; the action records on as
  // a fresh one under the same id.
  std::vector<int> recording;
  for (const auto& [id, action] : openActions_) {
    if (!action->changes.empty()) recording.push_back(id);
  }
  for (const int id : recording) {
    Action* original = openActions_[id];
    Action fresh;
    fresh.title = original->title;
    fresh.id = original->id;
    fresh.startTime = original->startTime;
    fresh.endTime = original->endTime;
    fresh.mergeable = original->mergeable;
    fresh.mergeKey = original->mergeKey;
    fresh.mouse = original->mouse;
    fresh.allowedDataIds = original->allowedDataIds;
    pending_.push_back(std::move(fresh));
    openActions_[id] = &pending_.back();
    Close(FindInHistory(*original));
  }
  auto before = position_;
  for (int cleared = 0; cleared < kMergeLookBack && before != history_.begin(); ++cleared) {
    (--before)->mergeable = false;
  }
  --position_;
  ReplayUndo(*position_);
  Tell(&Listener::OnActionListChanged);
}

void ActionList::Redo() {
  if (position_ == history_.end() || undoBlockCount_ > 0) return;
  std::vector<const DataCommand*> commands;
  for (const Change& change : position_->changes) commands.push_back(change.redo.get());
  Replay(commands);
  ++position_;
  Tell(&Listener::OnActionListChanged);
}

void ActionList::ReplayUndo(const Action& action) {
  std::vector<const DataCommand*> commands;
  for (auto change = action.changes.rbegin(); change != action.changes.rend(); ++change) {
    commands.push_back(change->undo.get());
  }
  Replay(commands);
}

void ActionList::Replay(const std::vector<const DataCommand*>& commands) {
  deferredWork_.clear();
  replaying_ = true;
  {
    const ScopedSuspend suspend(this);
    for (const DataCommand* command : commands) registry_.ProcessCommand(*command, replayCaller_);
  }
  replaying_ = false;
  auto work = std::move(deferredWork_);
  deferredWork_.clear();
  for (auto& [key, function] : work) function();
}

void ActionList::MergeActions(int targetId, int sourceId) {
  if (targetId == sourceId || targetId == -1 || sourceId == -1) return;
  const auto find = [this](int id) {
    const auto found = std::find_if(history_.rbegin(), history_.rend(), [id](const Action& a) { return a.id == id; });
    return found == history_.rend() ? history_.end() : std::prev(found.base());
  };
  const auto target = find(targetId);
  const auto source = find(sourceId);
  if (target == history_.end() || source == history_.end()) return;
  MergeInto(*target, *source);
  EraseFromHistory(source);
  Tell(&Listener::OnActionListChanged);
}

void ActionList::Clear() {
  if (history_.empty()) return;
  undoBlockCount_ = 0;
  openActions_.clear();
  history_.clear();
  pending_.clear();
  position_ = history_.end();
  Tell(&Listener::OnActionListChanged);
}

void ActionList::BeginUndoBlock() {
  if (undoBlockCount_++ == 0) Tell(&Listener::OnUndoBlocked);
}

void ActionList::EndUndoBlock() {
  if (undoBlockCount_ == 0) return;
  if (--undoBlockCount_ == 0) Tell(&Listener::OnUndoUnblocked);
}

void ActionList::AddDeferredWork(const void* key, std::function<void()> work) {
  deferredWork_[key] = std::move(work);
}

void ActionList::RemoveDeferredWork(const void* key) { deferredWork_.erase(key); }

std::string ActionList::GetActionTitle(std::size_t position) const {
  if (position == 0 || position > history_.size()) {
    VELMOR_LOG_ERROR(Data) << "Position out of bounds";
    return std::string();
  }
  return std::next(history_.begin(), static_cast<std::ptrdiff_t>(position - 1))->title;
}

std::size_t ActionList::GetUndoableCount() const {
  return static_cast<std::size_t>(std::distance(history_.begin(), Actions::const_iterator(position_)));
}

std::string ActionList::ToJson() const {
  rapidjson::Document document(rapidjson::kArrayType);
  auto& allocator = document.GetAllocator();
  for (const Action& action : history_) {
    rapidjson::Value changes(rapidjson::kArrayType);
    for (const Change& change : action.changes) {
      rapidjson::Document command(&allocator);
      ParseJsonText(command, change.redo->ToJson());
      changes.PushBack(rapidjson::Value(command, allocator), allocator);
    }
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("title", MakeJsonString(action.title, allocator), allocator);
    entry.AddMember("changes", changes, allocator);
    document.PushBack(entry, allocator);
  }
  return WriteCompactJson(document);
}

}  // namespace velmor::data
