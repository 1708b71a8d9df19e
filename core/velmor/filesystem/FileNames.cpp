#include "velmor/filesystem/FileNames.h"

namespace velmor::filesystem {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kForbidden = "\"*/:<>?\\|";

// Every character replaced is ASCII, and no byte of a multi-byte UTF-8 sequence is: bytes can be
// judged one by one.
bool IsForbidden(char c) {
  return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
}

}  // namespace

std::string SanitizeFileName(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (IsForbidden(c)) {
      clean.append(kReplacement);
    } else {
      clean.push_back(c);
    }
  }
  return clean;
}

}  // namespace velmor::filesystem
