#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::filesystem {

// The whole content of a small file that comes from outside (settings, identifiers), read without
// blocking on a FIFO or a device and without ever holding more than `maximumBytes`. None when the
// path is no regular file, cannot be read, or holds more than `maximumBytes`. Logs nothing: each
// caller knows what a missing or bad file means to it. Any thread.
std::optional<std::string> ReadSmallFile(std::string_view path, std::size_t maximumBytes);

}  // namespace velmor::filesystem
