#include "velmor/logging/Log.h"

#include <glog/logging.h>

#include "velmor/logging/ErrorHook.h"

namespace velmor::logging {
namespace {

google::LogSeverity ToGlog(Severity severity) {
  switch (severity) {
    case Severity::Info:
      return google::GLOG_INFO;
    case Severity::Warning:
      return google::GLOG_WARNING;
    case Severity::Error:
      return google::GLOG_ERROR;
  }
  return google::GLOG_ERROR;
}

}  // namespace

LogStatement::LogStatement(const LogChannel& channel, Severity severity) : severity_(severity) {
  stream_ << '[' << channel.Name() << "] ";
}

LogStatement::~LogStatement() {
  try {
    // The glog message ends (and writes its line) before the hook runs.
    google::LogMessage("", 0, ToGlog(severity_)).stream() << stream_.view();
  } catch (...) {
    // Logging never throws into its caller.
  }
  if (severity_ == Severity::Error) InvokeErrorHook(nullptr, 0);
}

}  // namespace velmor::logging
