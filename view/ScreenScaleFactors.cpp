#include "view/ScreenScaleFactors.h"

#include <QGuiApplication>
#include <QScreen>

#include <locale>
#include <sstream>

namespace velmor::tidewheel::view {

std::string FormatScreenScaleFactors(const std::vector<ScreenDensity>& screens) {
  std::ostringstream text;
  // Qt reads the factors with a "." whatever the user's locale.
  text.imbue(std::locale::classic());
  for (std::size_t index = 0; index < screens.size(); ++index) {
    if (index > 0) text << ';';
    text << screens[index].name << '=' << screens[index].logicalDotsPerInch / 96.0;
  }
  return text.str();
}

std::string GetScreenScaleFactors() {
  int argc = 1;
  char emptyArgument[] = "";
  char* argv[] = {emptyArgument, nullptr};
  QGuiApplication application(argc, argv);
  std::vector<ScreenDensity> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back({screen->name().toLocal8Bit().toStdString(), screen->logicalDotsPerInch()});
  }
  return FormatScreenScaleFactors(screens);
}

}  // namespace velmor::tidewheel::view
