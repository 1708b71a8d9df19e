#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "velmor/logging/ErrorHook.h"
#include "velmor/logging/Log.h"

namespace velmor::testing {

struct CapturedLine {
  logging::Severity severity;
  std::string text;  // "[Channel] message"
};

// Records every log line written while it lives, from any thread.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> Lines() const;
  // The lines of one channel (of one severity, when given), without their "[Channel] " prefix.
  std::vector<std::string> Messages(const logging::LogChannel& channel,
                                    std::optional<logging::Severity> severity = std::nullopt) const;
  bool Contains(const logging::LogChannel& channel, logging::Severity severity, const std::string& message) const;
  void Clear();

 private:
  friend class CaptureSink;
  void Add(CapturedLine line);

  mutable std::mutex mutex_;
  std::vector<CapturedLine> lines_;
  std::unique_ptr<class CaptureSink> sink_;
};

// Counts the error-hook calls made while it lives; restores an empty hook afterwards.
class ErrorHookRecorder {
 public:
  ErrorHookRecorder();
  ~ErrorHookRecorder();
  ErrorHookRecorder(const ErrorHookRecorder&) = delete;
  ErrorHookRecorder& operator=(const ErrorHookRecorder&) = delete;

  int Calls() const;

 private:
  std::shared_ptr<std::atomic<int>> calls_;
};

}  // namespace velmor::testing
