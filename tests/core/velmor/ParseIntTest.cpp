#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "velmor/ParseInt.h"

namespace velmor {
namespace {

struct Int32Case {
  std::string text;
  std::optional<std::int32_t> expected;
};

TEST(ParseInt, Int32ReadsTolerantlyWithinRange) {
  const Int32Case cases[] = {
      {"  0x1F", 31},       {"0XfF", 255},       {"42abc", 42},    {"-17", -17},  {"+5", 5},
      {"\t\n 7", 7},        {"2147483647", 2147483647},            {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},   {"-2147483649", {}}, {"", {}},          {"abc", {}},   {"0x", {}},
      {"   ", {}},          {"99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseInt, Int64HonoursTheGivenRange) {
  EXPECT_EQ(ParseInt64("10", 0, 10), 10);
  EXPECT_EQ(ParseInt64("11", 0, 10), std::nullopt);
  EXPECT_EQ(ParseInt64("-1", 0, 10), std::nullopt);
  EXPECT_EQ(ParseInt64("9223372036854775807", INT64_MIN, INT64_MAX), INT64_MAX);
  EXPECT_EQ(ParseInt64("9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace velmor
