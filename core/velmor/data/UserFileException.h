#pragma once

#include <string>

namespace velmor::format {

// Thrown by value when a user file does not fit what reads or writes it; the reason has been
// logged already. Codes: 0 the JSON does not fit, 1 the data tree does not fit, 2 the format
// or a type specifier is faulty, 3 a callback the format needs is missing.
class UserFileException {
 public:
  explicit UserFileException(int code) : code_(code) {}
  int GetCode() const { return code_; }

 private:
  int code_;
};

// Logs the message at ERROR on Format and throws a UserFileException with the code.
[[noreturn]] void ThrowUserFileException(const std::string& message, int code);

}  // namespace velmor::format
