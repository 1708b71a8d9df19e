#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "velmor/data/ValueVariant.h"

namespace velmor::data {
namespace {

TEST(ValueVariantTest, VariantEqualsComparesTheSameAlternativeByContent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ValueVariant a;
    ValueVariant b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {true, true, true},
      {7, 7, true},
      {7, 7u, false},  // another alternative
      {0.0, -0.0, true},
      {nan, nan, false},
      {1.0, 1, false},
      {std::string("ab"), std::string("ab"), true},
      {std::string("ab"), std::string("abc"), false},
      {Color{0, 1, 0.8, 1}, Color{0, 1, 0.8, 1}, true},
      {Color{0, 1, 0.8, 1}, Color{0, 1, 0.8, 0.5}, false},
      {empty_vector{}, empty_vector{}, false},
      {ValueVariant(), ValueVariant(), false},
      {std::vector<bool>{true, false}, std::vector<bool>{true, false}, true},
      {std::vector<int>{1, 2}, std::vector<int>{1}, false},
      {std::vector<double>{1.0, nan}, std::vector<double>{1.0, nan}, false},
      {std::vector<std::string>{"x"}, std::vector<std::string>{"x"}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(VariantEquals(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
  }
}

}  // namespace
}  // namespace velmor::data
