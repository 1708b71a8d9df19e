#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

namespace velmor::filesystem {

// Result of file operations; the numbers are part of the interface.
enum class Status : std::int32_t {
  Success = 0,
  InvalidArgument = 1,
  NotFound = 2,
  AlreadyExists = 3,
  NotSameDevice = 4,
  AccessDenied = 5,
  NameTooLong = 6,
  SharingViolation = 7,
  DeviceError = 8,
  OutOfSpace = 9,
  PathNotFound = 10,
  Other = 11,
  Aborted = 12,
};

// An errno value as a Status (symbolic, by std::errc); unknown values give Other.
Status MapWindowsError(int error);

// An error code of the file-system library as a Status; an unknown value or category is
// logged as an error, naming `function`, and gives Other.
Status MapBoostError(const std::error_code& error, std::string_view function);

}  // namespace velmor::filesystem
