#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "velmor/data/CallerID.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {

class ActionList;
class DataCommand;
class DataGroup;
class DataRegistry;

// A node of the data tree: name, parent group, process-wide identifier, the registry it is
// entered in, and a table of named commands.
class Data {
 public:
  static constexpr std::int32_t INVALID_ID = -1;

  using Handler = std::function<CommandResponse(const DataCommand&, const CallerID&)>;

  // One named command of a node.
  class CommandProcessor {
   public:
    CommandProcessor(const char* description, Handler handler);
    CommandProcessor(const char* description, const char* undoTitle, Handler handler);
    virtual ~CommandProcessor() = default;
    CommandProcessor(const CommandProcessor&) = default;
    CommandProcessor& operator=(const CommandProcessor&) = default;

    const char* GetDescription() const { return description_; }
    // Null: the command name titles the undo action.
    const char* GetUndoTitle() const { return undoTitle_; }
    CommandResponse operator()(const DataCommand& command, const CallerID& caller) const;

   private:
    const char* description_;
    const char* undoTitle_;
    Handler handler_;
  };

  // Takes the next identifier of the process-wide counter.
  explicit Data(std::string name);
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  // The path relative to the ancestor (null: from the root); nothing when the ancestor is not
  // above this node.
  virtual std::optional<std::string> GetEndpoint(const DataGroup* ancestor) const;
  virtual ~Data();
  // Moves the node into another registry (or none).
  virtual void SetRegistry(DataRegistry* registry);

  const std::string& GetName() const { return name_; }
  std::int32_t GetId() const { return id_; }
  DataGroup* GetParent() const { return parent_; }
  DataRegistry* GetRegistry() const { return registry_; }
  // The undo list of the registry when it records now, else null.
  ActionList* GetRecordingList() const;
  // Restores an identifier (from a file or a copy); refused below -1, near the top of the
  // identifier range, and while the node is registered.
  void SetId(std::int32_t id);
  // The full dotted path from the root.
  std::string GetEndpointString() const;

  // A second processor under a name already present is dropped.
  void AddCommand(const std::string& name, CommandProcessor processor);
  // A member function of the declaring class as the handler, bound to this node.
  template <typename Class>
  void AddCommand(const std::string& name, const char* description,
                  CommandResponse (Class::*handler)(const DataCommand&, const CallerID&)) {
    AddCommand(name, description, nullptr, handler);
  }
  template <typename Class>
  void AddCommand(const std::string& name, const char* description, const char* undoTitle,
                  CommandResponse (Class::*handler)(const DataCommand&, const CallerID&)) {
    Class* self = static_cast<Class*>(this);
    AddCommand(name, CommandProcessor(description, undoTitle, [self, handler](const DataCommand& command,
                                                                              const CallerID& caller) {
                 return (self->*handler)(command, caller);
               }));
  }
  // Runs the named command, inside an undo action when needed, timed and logged.
  CommandResponse ProcessCommand(const DataCommand& command, const CallerID& caller);

 private:
  friend class DataGroup;
  friend class DataRegistry;

  CommandResponse RunHandler(const CommandProcessor& processor, const DataCommand& command, const CallerID& caller);

  std::string name_;
  DataGroup* parent_ = nullptr;
  std::int32_t id_;
  DataRegistry* registry_ = nullptr;
  std::map<std::string, CommandProcessor, std::less<>> commands_;
};

}  // namespace velmor::data
