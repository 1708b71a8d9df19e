#pragma once

#include <exception>
#include <string>

namespace velmor::device::midi {

// The error of the MIDI port layer: a text and a kind. Kinds above 1 become MidiErrors in the
// port connections; the values are fixed.
class RtError : public std::exception {
 public:
  enum Type : int {
    Warning = 0,
    NoDevicesFound = 3,
    MemoryError = 5,
    InvalidParameter = 6,
    DriverError = 8,
    SystemError = 9,
  };

  RtError(std::string message, int type) : message_(std::move(message)), type_(type) {}

  const char* what() const noexcept override { return message_.c_str(); }
  // Writes "\n" + message + "\n\n" to the standard error stream.
  virtual void printMessage() const;
  virtual int getType() const { return type_; }
  virtual const std::string& getMessage() const { return message_; }

 private:
  std::string message_;
  int type_;
};

// Writes "\n" + text + "\n\n" to the standard error stream: the port layer reports there and
// never logs.
void PrintPortReport(const std::string& text);

}  // namespace velmor::device::midi
