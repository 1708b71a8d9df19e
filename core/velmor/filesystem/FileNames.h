#pragma once

#include <string>
#include <string_view>

namespace velmor::filesystem {

// The text made fit to be one file-name component: every control character (below 32) and
// every one of " * / : < > ? \ | becomes U+FFFD; everything else, malformed UTF-8 included, is
// copied. "." and ".." stay as they are: callers that must not climb refuse them. Any thread.
std::string SanitizeFileName(std::string_view text);

}  // namespace velmor::filesystem
