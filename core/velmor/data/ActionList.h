#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "velmor/data/DataCommand.h"

namespace velmor::data {

// The undo and redo history of one data tree, as nodes and groups record into it. A registry
// owns at most one; without one nothing is recorded.
class ActionList {
 public:
  // One recorded change: the command that takes it back and the one that makes it again.
  struct Change {
    std::unique_ptr<DataCommand> undo;
    std::unique_ptr<DataCommand> redo;
  };

  virtual ~ActionList() = default;

  // The new action's id, or -1 while suspended.
  virtual int BeginAction(std::string title) = 0;
  virtual void EndAction(int actionId) = 0;
  // Lets the open action take changes of any node.
  virtual void AllowAllChanges(int actionId) = 0;
  // Whether an open action already takes changes of the node with this id.
  virtual bool IsDataChangeAllowed(std::int32_t dataId) const = 0;
  virtual bool IsSuspended() const = 0;
  // Adds the change to the open action that allows its redo command's target.
  virtual void AddChange(Change change, bool merge) = 0;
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
