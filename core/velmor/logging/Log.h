#pragma once

#include <sstream>

#include "velmor/logging/LogChannel.h"

namespace velmor::logging {

enum class Severity { Info, Warning, Error };

// One log statement: collects "[Channel] message" and hands it to glog when it ends
// (empty source file, line 0); an ERROR statement then runs the error hook.
class LogStatement {
 public:
  LogStatement(const LogChannel& channel, Severity severity);
  ~LogStatement();
  LogStatement(const LogStatement&) = delete;
  LogStatement& operator=(const LogStatement&) = delete;

  std::ostream& Stream() { return stream_; }

 private:
  Severity severity_;
  std::ostringstream stream_;
};

// Lets a verbose statement collapse to void when its channel is quiet.
struct LogVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace velmor::logging

#define VELMOR_LOG(channelName, severity) \
  ::velmor::logging::LogStatement(::velmor::logging::channel::channelName, severity).Stream()

// Usage: VELMOR_LOG_ERROR(Data) << "text";
#define VELMOR_LOG_INFO(channelName) VELMOR_LOG(channelName, ::velmor::logging::Severity::Info)
#define VELMOR_LOG_WARNING(channelName) VELMOR_LOG(channelName, ::velmor::logging::Severity::Warning)
#define VELMOR_LOG_ERROR(channelName) VELMOR_LOG(channelName, ::velmor::logging::Severity::Error)

// An INFO line written only when its channel is verbose; otherwise nothing of it runs,
// not even the formatting of its parts.
#define VELMOR_LOG_VERBOSE(channelName)                                 \
  !::velmor::logging::channel::channelName.IsVerbose() ? (void)0        \
                                                       : ::velmor::logging::LogVoidify() & VELMOR_LOG_INFO(channelName)
