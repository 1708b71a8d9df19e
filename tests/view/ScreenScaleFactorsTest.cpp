#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "view/ScreenScaleFactors.h"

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

TEST(ScreenScaleFactorsTest, TheScreensOfTheOffscreenPlatformGiveAWellFormedText) {
  const testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
  const std::string text = GetScreenScaleFactors();
  const std::string entry = R"([^;=]*=[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?)";
  const std::regex wellFormed("(" + entry + ")(;" + entry + ")*");
  EXPECT_TRUE(std::regex_match(text, wellFormed)) << text;  // the platform has one screen
}

}  // namespace
}  // namespace velmor::tidewheel::view
