#include "velmor/logging/RealtimeLogRing.h"

#include <algorithm>
#include <bit>

namespace velmor::logging {

// Each cell's sequence says whose turn it is: equal to a push position, the cell is free for that
// push; equal to a pop position + 1, it holds a record for that pop. Positions only grow, so a
// producer that claimed a cell never blocks another producer.

RealtimeLogRing::RealtimeLogRing(std::size_t capacity)
    : cells_(std::make_unique<Cell[]>(std::bit_ceil(std::max<std::size_t>(capacity, 2)))),
      mask_(std::bit_ceil(std::max<std::size_t>(capacity, 2)) - 1) {
  for (std::size_t i = 0; i <= mask_; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
}

bool RealtimeLogRing::TryPush(const LogChannel& channel, Severity severity, std::string_view text) {
  std::size_t position = pushPosition_.load(std::memory_order_relaxed);
  Cell* cell = nullptr;
  for (;;) {
    cell = &cells_[position & mask_];
    const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
    const auto lead = static_cast<std::ptrdiff_t>(sequence - position);
    if (lead == 0) {
      if (pushPosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
    } else if (lead < 0) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    } else {
      position = pushPosition_.load(std::memory_order_relaxed);
    }
  }
  RealtimeLogRecord& record = cell->record;
  record.channel = &channel;
  record.severity = severity;
  record.length = static_cast<std::uint32_t>(std::min(text.size(), RealtimeLogRecord::kTextCapacity));
  std::copy_n(text.data(), record.length, record.text.data());
  cell->sequence.store(position + 1, std::memory_order_release);
  return true;
}

bool RealtimeLogRing::TryPop(RealtimeLogRecord& record) {
  std::size_t position = popPosition_.load(std::memory_order_relaxed);
  Cell* cell = nullptr;
  for (;;) {
    cell = &cells_[position & mask_];
    const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
    const auto lead = static_cast<std::ptrdiff_t>(sequence - (position + 1));
    if (lead == 0) {
      if (popPosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
    } else if (lead < 0) {
      return false;
    } else {
      position = popPosition_.load(std::memory_order_relaxed);
    }
  }
  record = cell->record;
  cell->sequence.store(position + mask_ + 1, std::memory_order_release);
  return true;
}

std::uint64_t RealtimeLogRing::TakeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

}  // namespace velmor::logging
