#include "support/LogCapture.h"

#include <glog/logging.h>

#include <algorithm>
#include <atomic>

namespace velmor::testing {

class CaptureSink : public google::LogSink {
 public:
  explicit CaptureSink(LogCapture& capture) : capture_(capture) {}

  void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
            const char* message, size_t length) override {
    logging::Severity mapped = logging::Severity::Info;
    if (severity == google::GLOG_WARNING) mapped = logging::Severity::Warning;
    if (severity >= google::GLOG_ERROR) mapped = logging::Severity::Error;
    capture_.Add({mapped, std::string(message, length)});
  }

 private:
  LogCapture& capture_;
};

LogCapture::LogCapture() : sink_(std::make_unique<CaptureSink>(*this)) { google::AddLogSink(sink_.get()); }

LogCapture::~LogCapture() { google::RemoveLogSink(sink_.get()); }

void LogCapture::Add(CapturedLine line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<CapturedLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Messages(const logging::LogChannel& channel,
                                              std::optional<logging::Severity> severity) const {
  const std::string prefix = "[" + channel.Name() + "] ";
  std::vector<std::string> messages;
  for (const CapturedLine& line : Lines()) {
    if ((!severity || line.severity == *severity) && line.text.starts_with(prefix)) {
      messages.push_back(line.text.substr(prefix.size()));
    }
  }
  return messages;
}

bool LogCapture::Contains(const logging::LogChannel& channel, logging::Severity severity,
                          const std::string& message) const {
  const std::vector<std::string> messages = Messages(channel, severity);
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

ErrorHookRecorder::ErrorHookRecorder() : calls_(std::make_shared<std::atomic<int>>(0)) {
  logging::SetErrorHook([calls = calls_](const char*, int) { calls->fetch_add(1); });
}

ErrorHookRecorder::~ErrorHookRecorder() { logging::SetErrorHook({}); }

int ErrorHookRecorder::Calls() const { return calls_->load(); }

}  // namespace velmor::testing
