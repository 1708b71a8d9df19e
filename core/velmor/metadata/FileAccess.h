#pragma once

#include <cstdint>

namespace velmor {
class URI;
}

namespace velmor::metadata {

// Access to a local file as URI delegates report it; the numbers are part of the interface.
enum class FileAccessState : std::int32_t {
  ReadableAndWritable = 0,
  NotARegularFile = 1,
  ReadableOnly = 2,
  WritableOnly = 3,
  Neither = 4,
};

// The access state of the file path of a "file" URI, from the system's read and write checks.
FileAccessState GetFileAccessState(const URI& uri);

}  // namespace velmor::metadata
