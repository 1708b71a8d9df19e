#pragma once

#include <cstdint>
#include <string>

namespace velmor::data {

// The answer to a data command.
struct CommandResponse {
  enum Type : int { SUCCESS = 0, INVALID_COMMAND = 1, COMMAND_NOT_FOUND = 2, ENDPOINT_NOT_FOUND = 3 };

  Type type = SUCCESS;
  std::string error;
  std::int64_t executionTime = -1;  // milliseconds; -1 when not measured

  // An INVALID_COMMAND answer with execution time 0; logs the error at ERROR on Data.
  static CommandResponse InvalidCommand(std::string error);
  // "SUCCESS" and so on; an unknown number logs and gives the empty text.
  static std::string TypeToString(Type type);
  // {"type":..,"error":..,"execution_time":..}, compact.
  std::string ToJson() const;
};

// The answer to a command that carried a "RequestID".
struct ResponseToRequest {
  std::int32_t requestId = 0;
  CommandResponse response;

  // "ResponseToRequestID:" + identifier + "\n" + the response's JSON.
  std::string ToString() const;
};

}  // namespace velmor::data
