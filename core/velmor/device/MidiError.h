#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmor::device::midi {

// The error of the MIDI device code: a text (its `what`) and a kind. The numeric values of the
// kinds are fixed: callers compare and log them.
class MidiError : public std::runtime_error {
 public:
  enum class Type : std::int32_t {
    Unspecified = 0,
    InvalidDevice = 1,
    MemoryError = 2,
    InvalidParameter = 3,
    DriverError = 4,
    SystemError = 5,
    ThreadError = 6,
    InvalidUse = 7,
  };

  MidiError(const std::string& message, Type type) : std::runtime_error(message), type_(type) {}

  Type GetType() const { return type_; }

 private:
  Type type_;
};

}  // namespace velmor::device::midi
