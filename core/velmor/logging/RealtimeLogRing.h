#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "velmor/logging/Log.h"

namespace velmor::logging {

// One log line waiting in a RealtimeLogRing: its channel, level and text, cut to the record's size.
struct RealtimeLogRecord {
  static constexpr std::size_t kTextCapacity = 240;

  const LogChannel* channel = nullptr;
  Severity severity = Severity::Info;
  std::uint32_t length = 0;
  std::array<char, kTextCapacity> text{};

  std::string_view Text() const { return {text.data(), length}; }
};

// A bounded queue of fixed-size log records that real-time threads fill and one ordinary thread
// empties: pushing neither allocates, nor locks, nor writes a log line, and a full ring refuses
// the record and counts it as dropped. Storage is allocated once, at construction.
class RealtimeLogRing {
 public:
  // capacity is rounded up to a power of two (at least 2).
  explicit RealtimeLogRing(std::size_t capacity);
  RealtimeLogRing(const RealtimeLogRing&) = delete;
  RealtimeLogRing& operator=(const RealtimeLogRing&) = delete;

  // Any thread. Copies the line (cut to kTextCapacity); false, and counted as dropped, when full.
  bool TryPush(const LogChannel& channel, Severity severity, std::string_view text);
  // Any thread, usually the one that writes the log. False when nothing is waiting.
  bool TryPop(RealtimeLogRecord& record);
  // The lines refused since the last call, and resets the count.
  std::uint64_t TakeDropped();

 private:
  struct Cell {
    std::atomic<std::size_t> sequence{0};
    RealtimeLogRecord record;
  };

  std::unique_ptr<Cell[]> cells_;
  std::size_t mask_;
  alignas(64) std::atomic<std::size_t> pushPosition_{0};
  alignas(64) std::atomic<std::size_t> popPosition_{0};
  alignas(64) std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace velmor::logging
