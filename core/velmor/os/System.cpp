#include "velmor/os/System.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace velmor::os {

bool SystemVersion(int& major, int& minor) {
  utsname name{};
  if (uname(&name) != 0) return false;
  int readMajor = 0;
  int readMinor = 0;
  if (std::sscanf(name.release, "%d.%d", &readMajor, &readMinor) != 2) return false;
  major = readMajor;
  minor = readMinor;
  return true;
}

std::string SystemErrorText(int error) {
  char buffer[256];
  // The GNU form returns the text, which need not be in the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace velmor::os
