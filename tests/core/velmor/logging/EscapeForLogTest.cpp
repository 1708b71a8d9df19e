#include <gtest/gtest.h>

#include <string>

#include "velmor/logging/EscapeForLog.h"

namespace velmor::logging {
namespace {

struct EscapeCase {
  std::string text;
  std::string logged;
};

TEST(EscapeForLogTest, ControlCharactersCannotSplitOrForgeALine) {
  using namespace std::string_literals;
  const EscapeCase cases[] = {
      {"/home/u/Song.zod", "/home/u/Song.zod"},
      {"a\nE1231 [Application] forged", "a\\x0AE1231 [Application] forged"},
      {"a\r\tb\x7F", "a\\x0D\\x09b\\x7F"},
      {"nul\0inside"s, "nul\\x00inside"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"csi\xC2\x9B[1m", "csi\\xC2\\x9B[1m"},
      {"back\\x0A", "back\\\\x0A"},  // a literal "\x0A" stays distinguishable from an escape
      {"caf\xC3\xA9 \xC2\xA0\xE2\x89\xAB", "caf\xC3\xA9 \xC2\xA0\xE2\x89\xAB"},  // other UTF-8 stays
      {"cut\xC2", "cut\xC2"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(EscapeForLog(c.text), c.logged) << c.logged;
}

}  // namespace
}  // namespace velmor::logging
