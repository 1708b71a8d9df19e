#include <gtest/gtest.h>

#include "model/UniqueName.h"

namespace velmor::tidewheel {
namespace {

TEST(UniqueNameTest, NumbersTakenNamesLikeAUser) {
  const struct {
    std::string name;
    std::unordered_set<std::string> taken;
    std::string expected;
  } cases[] = {
      {"Kick", {"Snare"}, "Kick"},
      {"Kick", {"Kick"}, "Kick 2"},
      {"Kick 2", {"Kick", "Kick 2"}, "Kick 3"},
      {"Kick 3", {"Kick 3", "Kick 4"}, "Kick 5"},
      {"Kick 007", {"Kick 007"}, "Kick 7"},
      // Ten digits are no number: they stay in the base.
      {"Take 1234567890", {"Take 1234567890"}, "Take 1234567890 2"},
      {"Pad  5", {"Pad  5"}, "Pad  6"},
      {"808", {"808"}, "808 2"},
      {"", {""}, " 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeUniqueName(c.name, c.taken), c.expected) << '"' << c.name << '"';
}

}  // namespace
}  // namespace velmor::tidewheel
