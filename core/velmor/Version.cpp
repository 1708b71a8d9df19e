#include "velmor/Version.h"

namespace velmor {

std::string FormatVersion(const Version& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor);
  if (version.hasPatch) text += "." + std::to_string(version.patch);
  return text;
}

}  // namespace velmor
