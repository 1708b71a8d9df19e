#include "velmor/SystemVersion.h"

#include "velmor/logging/Log.h"
#include "velmor/os/System.h"

namespace velmor {

void GetWindowsVersion(int& major, int& minor) {
  if (!os::SystemVersion(major, minor)) VELMOR_LOG_ERROR(Core) << "Failed to get Windows OS version";
}

}  // namespace velmor
