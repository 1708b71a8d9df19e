#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "velmor/data/CallerID.h"
#include "velmor/data/DataCommand.h"

namespace velmor::data {

class DataRegistry;

// The undo and redo history of one data tree. Changes are recorded into open actions; closed
// actions before the position are undone, those at and after it redone. Replays run through
// the registry with recording suspended. Used on the tree's thread only.
class ActionList {
 public:
  // One recorded change: the command that takes it back and the one that makes it again.
  struct Change {
    std::unique_ptr<DataCommand> undo;
    std::unique_ptr<DataCommand> redo;
  };

  struct Action {
    std::string title;
    std::vector<Change> changes;
    std::optional<std::int64_t> startTime;
    std::optional<std::int64_t> endTime;
    std::int32_t id = -1;
    bool mergeable = false;
    std::int32_t mergeKey = -1;
    bool mouse = false;
    // When not empty, only changes of these nodes and of nodes below them are taken.
    std::unordered_set<std::int32_t> allowedDataIds;
    bool mouseOpen = false;
    bool allowAllChanges = false;
  };

  // Told whenever the block or the history changes.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnUndoBlocked(ActionList& list) = 0;
    virtual void OnUndoUnblocked(ActionList& list) = 0;
    virtual void OnActionListChanged(ActionList& list) = 0;
  };

  // Suspends the list for its lifetime unless it already is (or is null).
  class ScopedSuspend {
   public:
    explicit ScopedSuspend(ActionList* list);
    ~ScopedSuspend();
    ScopedSuspend(const ScopedSuspend&) = delete;
    ScopedSuspend& operator=(const ScopedSuspend&) = delete;

   private:
    ActionList* list_ = nullptr;
  };

  // Lifts a suspension in force for its lifetime, unless the list is replaying (or is null);
  // the list is suspended again when it ends.
  class ScopedResume {
   public:
    explicit ScopedResume(ActionList* list);
    ~ScopedResume();
    ScopedResume(const ScopedResume&) = delete;
    ScopedResume& operator=(const ScopedResume&) = delete;

   private:
    ActionList* list_ = nullptr;
  };

  static constexpr std::size_t kHistoryLimit = 100;
  static constexpr std::int64_t kMergeWindowMilliseconds = 750;
  static constexpr int kMergeLookBack = 20;

  // Replays through the registry, which must outlive the list.
  explicit ActionList(DataRegistry& registry);
  ActionList(const ActionList&) = delete;
  ActionList& operator=(const ActionList&) = delete;

  // The new action's id, or -1 while suspended.
  int BeginAction(std::string title);
  // A mergeable action started at the time (monotonic milliseconds) with a merge key (-1: none).
  int BeginAction(std::int64_t startTime, std::int32_t mergeKey, std::string title);
  void EndAction(int actionId);
  // Takes back the action's changes and forgets it.
  void CancelAction(int actionId);
  // The drag gesture's action: blocks undo while it lasts; false when refused.
  bool StartMouseAction(std::vector<std::int32_t> allowedDataIds, std::string title);
  void EndMouseAction();
  int GetMouseActionId() const { return mouseActionId_; }
  void SetActionTitle(int actionId, std::string title);
  void SetAllowedDataIds(int actionId, std::vector<std::int32_t> dataIds);
  // Lets the open action take changes of any node.
  void AllowAllChanges(int actionId);
  Action* FindOpenAction(int actionId);
  // Whether an open action takes changes of the node with this id.
  bool IsDataChangeAllowed(std::int32_t dataId) const;
  // The lowest id of an open action that takes changes of the node, or -1.
  int FindActionAllowingData(std::int32_t dataId) const;
  // Adds the change to the newest open action that allows its redo command's target.
  void AddChange(Change change, bool merge);

  void Undo();
  void Redo();
  void MergeActions(int targetId, int sourceId);
  void Clear();
  void BeginUndoBlock();
  void EndUndoBlock();
  bool IsSuspended() const { return suspended_; }
  bool IsReplaying() const { return replaying_; }
  // Work run once after the running replay; a second filing under one key replaces the first.
  void AddDeferredWork(const void* key, std::function<void()> work);
  void RemoveDeferredWork(const void* key);

  // The title of the n-th action of the history, the oldest being 1; empty (logged) out of range.
  std::string GetActionTitle(std::size_t position) const;
  // [{"title":..,"changes":[redo command, ...]}, ...] for the history, oldest first.
  std::string ToJson() const;

  std::uint32_t GetUndoBlockCount() const { return undoBlockCount_; }
  std::size_t GetHistorySize() const { return history_.size(); }
  // The number of history actions before the position: those that can be undone.
  std::size_t GetUndoableCount() const;

  void AddListener(Listener* listener) { listeners_.insert(listener); }
  void RemoveListener(Listener* listener) { listeners_.erase(listener); }

 private:
  using Actions = std::list<Action>;

  // Gives the action the next id and keeps it pending until its first change; its id.
  int OpenAction(Action action);
  // Takes the action out of the open ones, ending the undo block it held; one without changes
  // is discarded at once (null).
  Action* TakeOpenAction(int actionId);
  bool Allows(const Action& action, std::int32_t dataId) const;
  static void AddToAction(Action& action, Change change, bool merge);
  bool CanTake(const Action& older, const Action& newer) const;
  static void MergeInto(Action& target, Action& source);
  void EnterHistory(Action& action);
  // Discards an action of the history, keeping the position and the open actions right.
  void EraseFromHistory(Actions::iterator action);
  void EraseFromPending(const Action& action);
  Actions::iterator FindInHistory(const Action& action);
  // Sets the end time and merges with a predecessor when allowed.
  void Close(Actions::iterator action);
  bool IsOpenWithChanges(const Action& action) const;
  void Replay(const std::vector<const DataCommand*>& commands);
  // Replays the action's undo commands from the last to the first.
  void ReplayUndo(const Action& action);
  template <typename Notification>
  void Tell(Notification notification);

  DataRegistry& registry_;
  Actions history_;
  Actions pending_;
  std::uint32_t undoBlockCount_ = 0;
  std::map<int, Action*> openActions_;
  int nextActionId_ = 0;
  int mouseActionId_ = -1;
  Actions::iterator position_;
  bool suspended_ = false;
  bool replaying_ = false;
  std::unordered_set<Listener*> listeners_;
  std::map<const void*, std::function<void()>> deferredWork_;
  // Replays belong to nobody, so that no observer is skipped.
  CallerID replayCaller_;
};

// Ends the action it began however the scope is left.
class ScopedAction {
 public:
  ScopedAction() = default;
  ~ScopedAction() {
    if (id_ != -1) list_->EndAction(id_);
  }
  ScopedAction(const ScopedAction&) = delete;
  ScopedAction& operator=(const ScopedAction&) = delete;

  // Begins an action with the title unless an open action already takes the node's changes.
  void BeginUnlessAllowed(ActionList& list, std::int32_t dataId, std::string title) {
    if (id_ != -1 || list.IsDataChangeAllowed(dataId)) return;
    list_ = &list;
    id_ = list.BeginAction(std::move(title));
  }
  // The action begun here, or -1.
  int GetId() const { return id_; }

 private:
  ActionList* list_ = nullptr;
  int id_ = -1;
};

}  // namespace velmor::data
