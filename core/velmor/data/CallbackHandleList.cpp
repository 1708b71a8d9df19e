#include "velmor/data/CallbackHandleList.h"

#include <cstdlib>

#include "velmor/logging/Log.h"

namespace velmor::data::detail {

void EndProcessForBrokenCallbackList(const char* message) {
  { VELMOR_LOG_ERROR(Data) << message; }
  std::abort();
}

}  // namespace velmor::data::detail
