#include "velmor/device/DeviceLock.h"

namespace velmor::device {

std::shared_mutex& DeviceLock::Get() {
  static std::shared_mutex lock;
  return lock;
}

}  // namespace velmor::device
