#include "view/TidewheelQApplication.h"

namespace velmor::tidewheel::view {

TidewheelQApplication::TidewheelQApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TidewheelQApplication::notify(QObject* receiver, QEvent* event) { return QApplication::notify(receiver, event); }

}  // namespace velmor::tidewheel::view
