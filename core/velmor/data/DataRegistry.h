#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velmor/data/CallerID.h"
#include "velmor/data/Id.h"

namespace velmor::thread {
class MessageQueue;
}

namespace velmor::data {

class ActionList;
class Data;
class DataCommand;
class DataGroup;

// Knows every node of one data tree by identifier; resolves and runs commands, answers
// requests, forwards change messages to remote listeners and owns the tree's undo list.
// Used on one thread; it must outlive the nodes registered in it.
class DataRegistry {
 public:
  explicit DataRegistry(std::string name);
  virtual ~DataRegistry();
  DataRegistry(const DataRegistry&) = delete;
  DataRegistry& operator=(const DataRegistry&) = delete;

  const std::string& GetName() const { return name_; }

  // Enters the node under its identifier; false (logged) when the identifier is taken.
  bool Register(Data& node);
  // Removes the node's entry; only an entry that holds this very node is removed.
  void Unregister(const Data& node);
  Data* Find(Id id) const;
  Data* Find(std::int32_t id) const;
  // Under the core group; a leading core name and the character after it are skipped.
  Data* FindByEndpoint(std::string_view endpoint) const;

  // Resolves the command's target and runs it; true on SUCCESS and for "EndResponse".
  bool ProcessCommand(const DataCommand& command, const CallerID& caller);

  bool AcceptsChangeMessages() const;
  // Adds "ResponseToRequestID" once requests have been seen, and queues the command's JSON.
  void SendChangeMessage(DataCommand& command);
  void SetMessageQueue(thread::MessageQueue* queue) { queue_ = queue; }
  void SetChangeMessagesWanted(bool wanted) { changeMessagesWanted_ = wanted; }

  // The undo list, or null while undo is off.
  ActionList* GetActionList() const { return actionList_.get(); }
  // Creates the tree's undo list unless it has one already.
  void EnableUndo();

  // "Registry: " and one line per node in ascending identifier order.
  std::string GetDebugDump() const;

 private:
  DataGroup* FindCoreGroup() const;

  std::string name_;
  std::unordered_map<std::int32_t, Data*> nodes_;
  thread::MessageQueue* queue_ = nullptr;
  bool changeMessagesWanted_ = false;
  std::int32_t requestId_ = 0;
  bool requestTagging_ = false;
  std::unique_ptr<ActionList> actionList_;
};

}  // namespace velmor::data
