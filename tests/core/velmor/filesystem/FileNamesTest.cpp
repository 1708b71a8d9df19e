#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmor/filesystem/FileNames.h"

namespace velmor::filesystem {
namespace {

TEST(FileNamesTest, SanitizeFileNameReplacesSeparatorsAndControlCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My Delay", "My Delay"},
      {"../up", ".." + r + "up"},
      {"a\\b:c*d?e\"f<g>h|i", "a" + r + "b" + r + "c" + r + "d" + r + "e" + r + "f" + r + "g" + r + "h" + r + "i"},
      {std::string("tab\tnul\0end", 11), "tab" + r + "nul" + r + "end"},
      {"Caf\xC3\xA9 \xE2\x98\x95", "Caf\xC3\xA9 \xE2\x98\x95"},  // other code points stay
      {"bad \xFF byte", "bad \xFF byte"},                         // malformed UTF-8 is copied
      {"..", ".."},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SanitizeFileName(text), expected) << text;
}

}  // namespace
}  // namespace velmor::filesystem
