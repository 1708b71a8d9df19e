#pragma once

#include <functional>

namespace velmor::logging {

// Called with the source position after every ERROR line, unless suppressed.
using ErrorHook = std::function<void(const char* file, int line)>;

// Installs the process-wide error handler (an empty function removes it). The application
// itself installs none; tests and diagnostics do.
void SetErrorHook(ErrorHook hook);

// Runs the installed hook unless a ScopedErrorHookSuppression lives on any thread.
void InvokeErrorHook(const char* file, int line);

// While an instance lives, no thread's ERROR line reaches the hook: for failures a caller expects.
class ScopedErrorHookSuppression {
 public:
  ScopedErrorHookSuppression();
  ~ScopedErrorHookSuppression();
  ScopedErrorHookSuppression(const ScopedErrorHookSuppression&) = delete;
  ScopedErrorHookSuppression& operator=(const ScopedErrorHookSuppression&) = delete;
};

}  // namespace velmor::logging
