#include "velmor/format/UserFileType.h"

namespace velmor::format {

std::string_view GetUserFileTypeName(UserFileType type) {
  switch (type) {
    case UserFileType::Project: return "project";
    case UserFileType::Deck: return "deck";
    case UserFileType::Instrument: return "instrument";
    case UserFileType::Settings: return "settings";
    case UserFileType::Pattern: return "pattern";
  }
  return {};
}

std::int32_t GetCurrentUserFileVersion(UserFileType type) {
  switch (type) {
    case UserFileType::Project: return 73;
    case UserFileType::Deck: return 27;
    case UserFileType::Instrument: return 11;
    case UserFileType::Settings: return 23;
    case UserFileType::Pattern: return 8;
  }
  return -1;
}

}  // namespace velmor::format
