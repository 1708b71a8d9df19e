#include "velmor/data/DataRegistry.h"

#include <algorithm>
#include <vector>

#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValueBase.h"
#include "velmor/logging/Log.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::data {

DataRegistry::DataRegistry(std::string name) : name_(std::move(name)) {}

DataRegistry::~DataRegistry() {
  if (!nodes_.empty()) {
    // Kept for inspection in a debugger.
    [[maybe_unused]] const std::string debug_dump = GetDebugDump();
    VELMOR_LOG_ERROR(Data) << "You've still got data registered!  Check debug_dump variable for the list.";
    // The nodes outlive this registry: they must not reach it when they are destroyed.
    for (auto& [id, node] : nodes_) {
      node->registry_ = nullptr;
    }
    nodes_.clear();
  }
  actionList_.reset();
}

bool DataRegistry::Register(Data& node) {
  const auto [entry, inserted] = nodes_.try_emplace(node.GetId(), &node);
  if (!inserted) {
    VELMOR_LOG_ERROR(Data) << "Desired ID (" << node.GetId() << ") for " << node.GetName()
                           << " has already been taken by " << entry->second->GetName() << "!";
  }
  return inserted;
}

void DataRegistry::Unregister(const Data& node) {
  const auto entry = nodes_.find(node.GetId());
  if (entry == nodes_.end() || entry->second != &node) {
    VELMOR_LOG_ERROR(Data) << "No data located at this ID!";
    return;
  }
  nodes_.erase(entry);
}

Data* DataRegistry::Find(Id id) const { return id.value == Data::INVALID_ID ? nullptr : Find(id.value); }

Data* DataRegistry::Find(std::int32_t id) const {
  const auto entry = nodes_.find(id);
  return entry == nodes_.end() ? nullptr : entry->second;
}

DataGroup* DataRegistry::FindCoreGroup() const { return dynamic_cast<DataGroup*>(Find(std::int32_t{0})); }

Data* DataRegistry::FindByEndpoint(std::string_view endpoint) const {
  DataGroup* core = FindCoreGroup();
  if (core == nullptr) {
    VELMOR_LOG_ERROR(Data) << "Core data group not found in registry!";
    return nullptr;
  }
  const std::string& coreName = core->GetName();
  if (endpoint.starts_with(coreName)) {
    endpoint.remove_prefix(std::min(endpoint.size(), coreName.size() + 1));
  }
  return core->FindByEndpoint(endpoint);
}

bool DataRegistry::ProcessCommand(const DataCommand& command, const CallerID& caller) {
  if (!command.IsValid()) {
    VELMOR_LOG_ERROR(Data) << "Invalid message";
    return false;
  }
  if (command.GetName() == "EndResponse") return true;

  CommandResponse response;
  Data* target = nullptr;
  std::string error;
  switch (command.GetAddressType()) {
    case DataCommand::AddressType::Id:
      if (command.GetId() < 0) {
        error = "Invalid data ID";
      } else {
        target = Find(command.GetId());
      }
      break;
    case DataCommand::AddressType::Endpoint:
      if (DataGroup* core = FindCoreGroup()) {
        target = core->FindByEndpoint(command.GetEndpoint());
      } else {
        error = "Core data group not found in registry";
      }
      break;
    default:
      error = "Command does not have a valid endpoint to execute on";
      break;
  }
  if (!error.empty()) {
    VELMOR_LOG_ERROR(Data) << error;
    response = CommandResponse{CommandResponse::ENDPOINT_NOT_FOUND, error, -1};
  }

  std::int32_t requestId = 0;
  const bool answerDue = command.GetParameter("RequestID", requestId);
  if (answerDue) {
    requestId_ = requestId;
    requestTagging_ = true;
  }

  if (target != nullptr) {
    response = target->ProcessCommand(command, caller);
  } else if (response.type == CommandResponse::SUCCESS) {
    static constexpr const char* kAbsent =
        "Trying to process a command on a Data object that doesn't exist or has been removed from the registry";
    VELMOR_LOG_ERROR(Data) << kAbsent;
    response = CommandResponse{CommandResponse::ENDPOINT_NOT_FOUND, kAbsent, -1};
  }

  if (answerDue) {
    if (queue_ != nullptr) {
      queue_->Push(ResponseToRequest{requestId_, response}.ToString());
    }
    requestId_ = 0;
  }
  return response.type == CommandResponse::SUCCESS;
}

bool DataRegistry::AcceptsChangeMessages() const { return changeMessagesWanted_ && queue_ != nullptr; }

void DataRegistry::SendChangeMessage(DataCommand& command) {
  if (!AcceptsChangeMessages()) {
    VELMOR_LOG_ERROR(Data) << "You shouldn't be sending change messages to a registry that doesn't want them!";
    return;
  }
  if (requestTagging_) {
    command.AddParameter("ResponseToRequestID", requestId_);
  }
  queue_->Push(command.ToJson());
}

void DataRegistry::EnableUndo() {
  if (!actionList_) actionList_ = std::make_unique<ActionList>(*this);
}

std::string DataRegistry::GetDebugDump() const {
  std::vector<std::pair<std::int32_t, const Data*>> sorted(nodes_.begin(), nodes_.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string dump = "Registry: \n";
  for (const auto& [id, node] : sorted) {
    dump += "(" + std::to_string(id) + ")\t";
    if (dynamic_cast<const DataGroup*>(node) != nullptr) {
      dump += "DataGroup\t" + node->GetName();
    } else if (dynamic_cast<const DataValueBase*>(node) != nullptr) {
      dump += "DataValue\t" + node->GetName();
    } else {
      dump += "Unknown";
    }
    dump += "\n";
  }
  return dump + "\n\n";
}

}  // namespace velmor::data
