#pragma once

#include <QCoreApplication>

namespace velmor::testing {

// The process's Qt application object for one test: Qt's script engine needs one to exist.
class ScopedQtApplication {
 public:
  ScopedQtApplication() = default;
  ScopedQtApplication(const ScopedQtApplication&) = delete;
  ScopedQtApplication& operator=(const ScopedQtApplication&) = delete;

 private:
  int argc_ = 1;
  char program_[14] = "velmor-duvire";
  char* argv_[2] = {program_, nullptr};
  QCoreApplication application_{argc_, argv_};
};

}  // namespace velmor::testing
