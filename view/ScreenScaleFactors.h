#pragma once

#include <string>
#include <vector>

namespace velmor::tidewheel::view {

// One screen as the scale factor text needs it.
struct ScreenDensity {
  std::string name;  // in the local 8-bit encoding
  double logicalDotsPerInch = 96.0;
};

// The value for QT_SCREEN_SCALE_FACTORS: "name=factor" per screen in the given order, joined by
// ";", the factor being the logical DPI / 96 as a default std::ostream writes a double (6
// significant digits: 100 dpi gives "1.04167"). Empty for no screens. Any thread.
std::string FormatScreenScaleFactors(const std::vector<ScreenDensity>& screens);

// The scale factor text of the screens Qt sees now, found through a temporary QGuiApplication
// (one empty argument) that is destroyed before returning. Main thread, before the program's
// application object exists; Qt ends the process when its platform cannot start (no display and
// no QT_QPA_PLATFORM that works without one).
std::string GetScreenScaleFactors();

}  // namespace velmor::tidewheel::view
