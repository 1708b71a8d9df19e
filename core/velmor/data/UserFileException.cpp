#include "velmor/data/UserFileException.h"

#include "velmor/logging/Log.h"

namespace velmor::format {

void ThrowUserFileException(const std::string& message, int code) {
  VELMOR_LOG_ERROR(Format) << message;
  throw UserFileException(code);
}

}  // namespace velmor::format
