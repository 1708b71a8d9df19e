#pragma once

#include <QApplication>

namespace velmor::tidewheel::view {

// The program's Qt application object: every event of the process enters through its notify, which
// passes each one on unchanged. Created, used and destroyed on the main thread, once per process.
class TidewheelQApplication : public QApplication {
 public:
  // `argc` and `argv` must outlive the object (Qt keeps references to them).
  TidewheelQApplication(int& argc, char** argv);

  // Hands the event to QApplication unchanged and returns its answer. Main thread.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmor::tidewheel::view
