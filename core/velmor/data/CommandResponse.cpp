#include "velmor/data/CommandResponse.h"

#include "velmor/data/SmallJsonDocument.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

CommandResponse CommandResponse::InvalidCommand(std::string error) {
  VELMOR_LOG_ERROR(Data) << "Command response error (code " << static_cast<int>(INVALID_COMMAND) << "): " << error;
  return CommandResponse{INVALID_COMMAND, std::move(error), 0};
}

std::string CommandResponse::TypeToString(Type type) {
  switch (type) {
    case SUCCESS:
      return "SUCCESS";
    case INVALID_COMMAND:
      return "INVALID_COMMAND";
    case COMMAND_NOT_FOUND:
      return "COMMAND_NOT_FOUND";
    case ENDPOINT_NOT_FOUND:
      return "ENDPOINT_NOT_FOUND";
  }
  VELMOR_LOG_ERROR(Data) << "Unrecognized command response type";
  return {};
}

std::string CommandResponse::ToJson() const {
  SmallJsonDocument document;
  auto& root = document.Get();
  auto& allocator = document.GetAllocator();
  root.AddMember("type", MakeJsonString(TypeToString(type), allocator), allocator);
  root.AddMember("error", MakeJsonString(error, allocator), allocator);
  root.AddMember("execution_time", rapidjson::Value(static_cast<int64_t>(executionTime)), allocator);
  return WriteCompactJson(root);
}

std::string ResponseToRequest::ToString() const {
  return "ResponseToRequestID:" + std::to_string(requestId) + "\n" + response.ToJson();
}

}  // namespace velmor::data
