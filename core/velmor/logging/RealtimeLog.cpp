#include "velmor/logging/RealtimeLog.h"

#include <algorithm>
#include <charconv>

namespace velmor::logging {
namespace {

// Room for a burst of lines between two drains of the main tick.
constexpr std::size_t kRingCapacity = 1024;

thread_local int tRealtimeDepth = 0;

RealtimeLogRing& Ring() {
  // Built during static initialisation, so a real-time thread never constructs it.
  static RealtimeLogRing* const ring = new RealtimeLogRing(kRingCapacity);
  return *ring;
}

[[maybe_unused]] RealtimeLogRing& ringBuiltEarly = Ring();

// Writes a number with std::to_chars (format: none, or chars_format and precision).
template <typename T, typename... Format>
RealtimeLogLine& AppendNumber(RealtimeLogLine& line, T value, Format... format) {
  std::array<char, 32> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, format...);
  return line << std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
}

}  // namespace

ScopedRealtimeThread::ScopedRealtimeThread() { ++tRealtimeDepth; }

ScopedRealtimeThread::~ScopedRealtimeThread() { --tRealtimeDepth; }

bool IsRealtimeThread() { return tRealtimeDepth > 0; }

RealtimeLogLine::~RealtimeLogLine() {
  const std::string_view text(text_.data(), length_);
  if (IsRealtimeThread()) {
    Ring().TryPush(channel_, severity_, text);
  } else {
    LogStatement(channel_, severity_).Stream() << text;
  }
}

RealtimeLogLine& RealtimeLogLine::operator<<(std::string_view text) {
  const std::size_t n = std::min(text.size(), text_.size() - length_);
  std::copy_n(text.data(), n, text_.data() + length_);
  length_ += n;
  return *this;
}

RealtimeLogLine& RealtimeLogLine::operator<<(double value) {
  return AppendNumber(*this, value, std::chars_format::general, 6);
}

RealtimeLogLine& RealtimeLogLine::AppendInteger(std::int64_t value) { return AppendNumber(*this, value); }

RealtimeLogLine& RealtimeLogLine::AppendInteger(std::uint64_t value) { return AppendNumber(*this, value); }

std::size_t DrainRealtimeLog() {
  RealtimeLogRing& ring = Ring();
  RealtimeLogRecord record;
  std::size_t written = 0;
  // Bounded: lines pushed while draining wait for the next call.
  while (written < kRingCapacity && ring.TryPop(record)) {
    LogStatement(*record.channel, record.severity).Stream() << record.Text();
    ++written;
  }
  if (const std::uint64_t dropped = ring.TakeDropped(); dropped > 0) {
    LogStatement(channel::Log, Severity::Warning).Stream()
        << "The real-time log ring was full: " << dropped << " lines were dropped";
  }
  return written;
}

}  // namespace velmor::logging
