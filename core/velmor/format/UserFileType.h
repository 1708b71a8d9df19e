#pragma once

#include <cstdint>
#include <string_view>

namespace velmor::format {

// The kinds of versioned JSON files a user keeps.
enum class UserFileType : std::int32_t { Project = 0, Deck = 1, Instrument = 2, Settings = 3, Pattern = 4 };

// "project", "deck", "instrument", "settings" or "pattern"; empty for any other number.
std::string_view GetUserFileTypeName(UserFileType type);

// The version this program reads and writes for the type; -1 for any other number.
std::int32_t GetCurrentUserFileVersion(UserFileType type);

}  // namespace velmor::format
