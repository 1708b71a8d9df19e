#pragma once

#include <string>

namespace velmor {

// A version number; the patch number counts only when `hasPatch` is set.
struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  bool hasPatch = false;
};

// "major.minor", or "major.minor.patch" when the patch is present, each in decimal.
std::string FormatVersion(const Version& version);

}  // namespace velmor
