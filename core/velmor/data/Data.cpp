#include "velmor/data/Data.h"

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <string_view>

#include "velmor/Constants.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/JsonText.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

namespace {

constexpr std::int32_t kMaximumId = std::numeric_limits<std::int32_t>::max();
// Restored identifiers must leave room for the nodes a run creates after them.
constexpr std::int32_t kMaximumRestoredId = kMaximumId - (1 << 24);

// Commands come from clients: their log lines quote at most this much of them.
constexpr std::size_t kLoggedCommandBytes = 1024;

// Scratch registries may live on other threads, so the counter is shared safely.
std::atomic<std::int32_t> g_idCounter{0};

void RaiseIdCounter(std::int32_t id) {
  std::int32_t current = g_idCounter.load();
  while (current < id && !g_idCounter.compare_exchange_weak(current, id)) {
  }
}

// Commands of the framework itself are not logged.
bool IsFrameworkCommand(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "RequestAllData",      "DidRequestAllData", "InsertChildGroup", "DidInsertChildGroup",
      "RemoveChildGroup",    "DidRemoveChildGroup", "SetData",        "DidSetData"};
  for (const auto framework : kNames) {
    if (framework == name) return true;
  }
  return false;
}

}  // namespace

Data::CommandProcessor::CommandProcessor(const char* description, Handler handler)
    : CommandProcessor(description, nullptr, std::move(handler)) {}

Data::CommandProcessor::CommandProcessor(const char* description, const char* undoTitle, Handler handler)
    : description_(description), undoTitle_(undoTitle), handler_(std::move(handler)) {}

CommandResponse Data::CommandProcessor::operator()(const DataCommand& command, const CallerID& caller) const {
  return handler_(command, caller);
}

Data::Data(std::string name) : name_(std::move(name)), id_(++g_idCounter) {
  if (id_ == kMaximumId) {
    VELMOR_LOG_ERROR(Data) << "Maximum data ID has been reached, behaviour after this point is undefined";
  }
}

Data::~Data() {
  // A registry pointer means the node is entered there, whatever its identifier: leaving a
  // negative one behind would leave the registry a dangling entry.
  if (registry_ != nullptr) {
    registry_->Unregister(*this);
  }
}

std::optional<std::string> Data::GetEndpoint(const DataGroup* ancestor) const {
  if (parent_ == ancestor) return name_;
  if (parent_ == nullptr) return std::nullopt;
  auto path = parent_->GetEndpoint(ancestor);
  if (path) {
    *path += ENDPOINT_SEPARATOR;
    *path += name_;
  }
  return path;
}

ActionList* Data::GetRecordingList() const {
  ActionList* list = registry_ != nullptr ? registry_->GetActionList() : nullptr;
  return list != nullptr && !list->IsSuspended() ? list : nullptr;
}

std::string Data::GetEndpointString() const { return GetEndpoint(nullptr).value_or(std::string()); }

void Data::SetRegistry(DataRegistry* registry) {
  if (registry == registry_) return;
  if (registry_ != nullptr) registry_->Unregister(*this);
  // A node the registry refuses keeps no pointer to it: it is not entered there.
  registry_ = registry != nullptr && registry->Register(*this) ? registry : nullptr;
}

void Data::SetId(std::int32_t id) {
  if (id < INVALID_ID) {
    VELMOR_LOG_ERROR(Data) << "Invalid ID! ID must be positive value or Data::INVALID_ID";
    return;
  }
  if (id > kMaximumRestoredId) {
    VELMOR_LOG_ERROR(Data) << "Invalid ID! ID " << id << " is too close to the maximum data ID";
    return;
  }
  RaiseIdCounter(id);
  if (registry_ != nullptr) {
    VELMOR_LOG_ERROR(Data) << "Tried to set the ID of a data object that was already in a registry.";
    return;
  }
  id_ = id;
}

void Data::AddCommand(const std::string& name, CommandProcessor processor) {
  commands_.try_emplace(name, std::move(processor));
}

CommandResponse Data::ProcessCommand(const DataCommand& command, const CallerID& caller) {
  const std::string& name = command.GetName();
  const bool logged = !IsFrameworkCommand(name);
  if (logged) {
    const std::string text =
        command.IsParameterLoggingEnabled() ? name + " " + command.GetParametersString() : name;
    VELMOR_LOG_INFO(Data) << "Process command: " << ShortenForLog(text, kLoggedCommandBytes);
  }
  const auto processor = commands_.find(name);
  if (processor == commands_.end()) {
    VELMOR_LOG_ERROR(Data) << "The object that received the data command doesn't know how to process!";
    return CommandResponse{CommandResponse::COMMAND_NOT_FOUND, "Cannot find command!", -1};
  }
  // Values record their own changes.
  ScopedAction action;
  ActionList* actionList = GetRecordingList();
  if (name != "SetData" && actionList != nullptr) {
    const char* undoTitle = processor->second.GetUndoTitle();
    action.BeginUnlessAllowed(*actionList, id_, undoTitle != nullptr ? std::string(undoTitle) : name);
    if (action.GetId() != -1) actionList->AllowAllChanges(action.GetId());
  }
  CommandResponse response = RunHandler(processor->second, command, caller);
  if (logged) {
    VELMOR_LOG_INFO(Data) << "Finished command: " << name << " (" << response.executionTime << " ms)";
  }
  return response;
}

CommandResponse Data::RunHandler(const CommandProcessor& processor, const DataCommand& command,
                                 const CallerID& caller) {
  const auto start = std::chrono::steady_clock::now();
  CommandResponse response;
  try {
    response = processor(command, caller);
  } catch (const std::exception& error) {
    // A failing handler must not take the process down; the action still ends.
    VELMOR_LOG_ERROR(Data) << "The command " << command.GetName() << " failed: " << error.what();
    response = CommandResponse{CommandResponse::INVALID_COMMAND, std::string("Command failed: ") + error.what(), -1};
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  response.executionTime = elapsed.count() / 1000000;
  return response;
}

}  // namespace velmor::data
