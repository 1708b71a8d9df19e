#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmor::network
