#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmor/logging/Log.h"
#include "velmor/logging/RealtimeLogRing.h"

// Logging from threads that must not allocate, lock or write (render workers, device callbacks).
// Such a thread marks itself with a ScopedRealtimeThread; a line it writes through
// VELMOR_LOG_REALTIME_* is formatted into a fixed buffer and queued in a process-wide ring, which
// an ordinary thread (the engine's main tick, a test, a tool) empties into the log with
// DrainRealtimeLog. On any other thread the same statement is written at once.

namespace velmor::logging {

// Marks the calling thread as real-time while it lives; scopes nest.
class ScopedRealtimeThread {
 public:
  ScopedRealtimeThread();
  ~ScopedRealtimeThread();
  ScopedRealtimeThread(const ScopedRealtimeThread&) = delete;
  ScopedRealtimeThread& operator=(const ScopedRealtimeThread&) = delete;
};

// True while a ScopedRealtimeThread lives on the calling thread.
bool IsRealtimeThread();

// One statement: collects its parts into a fixed buffer (cut at the record size) and, when it
// ends, queues the line on a real-time thread or writes it at once on any other thread (then an
// ERROR line runs the error hook as every log line does). Never allocates on a real-time thread.
class RealtimeLogLine {
 public:
  RealtimeLogLine(const LogChannel& channel, Severity severity) : channel_(channel), severity_(severity) {}
  ~RealtimeLogLine();
  RealtimeLogLine(const RealtimeLogLine&) = delete;
  RealtimeLogLine& operator=(const RealtimeLogLine&) = delete;

  RealtimeLogLine& operator<<(std::string_view text);
  RealtimeLogLine& operator<<(const char* text) { return *this << std::string_view(text); }
  // Numbers are written as a standard stream writes them by default (doubles with 6 digits).
  RealtimeLogLine& operator<<(double value);
  template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
  RealtimeLogLine& operator<<(T value) {
    if constexpr (std::signed_integral<T>) return AppendInteger(static_cast<std::int64_t>(value));
    else return AppendInteger(static_cast<std::uint64_t>(value));
  }

 private:
  RealtimeLogLine& AppendInteger(std::int64_t value);
  RealtimeLogLine& AppendInteger(std::uint64_t value);

  const LogChannel& channel_;
  Severity severity_;
  std::size_t length_ = 0;
  std::array<char, RealtimeLogRecord::kTextCapacity> text_;
};

// Writes the queued lines (at most one ring's worth per call; later ones wait for the next)
// into the log with their channel and level, running the error hook after each ERROR line;
// then, when the ring was full in between, a WARNING on the channel Log saying how many lines
// were dropped. Call it on an ordinary thread; returns the lines written.
std::size_t DrainRealtimeLog();

}  // namespace velmor::logging

// Usage: VELMOR_LOG_REALTIME_ERROR(Audio) << "text " << number;
#define VELMOR_LOG_REALTIME(channelName, severity) \
  ::velmor::logging::RealtimeLogLine(::velmor::logging::channel::channelName, severity)
#define VELMOR_LOG_REALTIME_WARNING(channelName) \
  VELMOR_LOG_REALTIME(channelName, ::velmor::logging::Severity::Warning)
#define VELMOR_LOG_REALTIME_ERROR(channelName) VELMOR_LOG_REALTIME(channelName, ::velmor::logging::Severity::Error)
