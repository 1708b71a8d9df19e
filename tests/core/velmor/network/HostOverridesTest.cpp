#include <gtest/gtest.h>

#include <string>

#include "velmor/network/HttpClient.h"

namespace velmor::network {
namespace {

TEST(HostOverridesTest, TakesLinesOfTwoWordsAndKeepsTheFirstOfAnOrigin) {
  const HostOverrides overrides = ParseHostOverrides(
      "http://a.example http://127.0.0.1:8080\n"
      " \thttps://b.example\t \thttp://127.0.0.1:9090 \r\n"
      "http://a.example http://127.0.0.1:1\n"
      "one-word\n"
      "three words here\n"
      "\n");
  EXPECT_EQ(overrides, (HostOverrides{{"http://a.example", "http://127.0.0.1:8080"},
                                      {"https://b.example", "http://127.0.0.1:9090"}}));
  EXPECT_TRUE(ParseHostOverrides("").empty());
}

TEST(HostOverridesTest, VeryLongLinesAreReadWithoutExhaustingTheStack) {
  const std::string longWord(1'000'000, 'a');
  const HostOverrides overrides =
      ParseHostOverrides("http://" + longWord + " http://127.0.0.1:1\n" + longWord + "\n" + std::string(1'000'000, ' '));
  EXPECT_EQ(overrides, (HostOverrides{{"http://" + longWord, "http://127.0.0.1:1"}}));
}

}  // namespace
}  // namespace velmor::network
