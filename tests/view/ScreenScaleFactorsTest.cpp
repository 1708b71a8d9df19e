#include "view/ScreenScaleFactors.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace velmor::tidewheel::view {
namespace {

TEST(ScreenScaleFactorsTest, FactorsAreTheDensityOver96AsAStreamWritesThem) {
  struct Case {
    std::vector<ScreenDensity> screens;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"A", 96.0}, {"B", 144.0}}, "A=1;B=1.5"},
      {{{"HDMI-1", 120.0}}, "HDMI-1=1.25"},
      {{{"eDP-1", 100.0}, {"DP-2", 192.0}, {"DP-3", 96.0 * 1234567.0}}, "eDP-1=1.04167;DP-2=2;DP-3=1.23457e+06"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(FormatScreenScaleFactors(entry.screens), entry.text);
  }
}

// One "name=factor" entry or more, joined by ";", each factor a positive number.
bool IsWellFormed(const std::string& text) {
  if (text.empty() || text.back() == ';') return false;
  std::istringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    const std::size_t equals = entry.rfind('=');
    if (equals == std::string::npos) return false;
    double factor = 0.0;
    const char* end = entry.data() + entry.size();
    const auto [stop, error] = std::from_chars(entry.data() + equals + 1, end, factor);
    if (error != std::errc() || stop != end || !(factor > 0.0)) return false;
  }
  return true;
}

TEST(ScreenScaleFactorsTest, TheScreensOfTheOffscreenPlatformGiveAWellFormedText) {
  const testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
  const std::string text = GetScreenScaleFactors();
  EXPECT_TRUE(IsWellFormed(text)) << text;  // the platform has one screen
}

}  // namespace
}  // namespace velmor::tidewheel::view
