#pragma once

#include <cstdint>

namespace velmor::device {

// A monotonic nanosecond clock cheap enough to read in every device callback: where the
// processor's time-stamp counter ticks at one constant rate on every core (an invariant
// counter), the counter scaled by its rate as measured once against steady_clock; elsewhere
// steady_clock itself, whose read costs as much as moving a small block of audio.
//
// Its readings are on steady_clock's scale, and its rate agrees with steady_clock's to about
// ten parts per million: use it for intervals and rates, not to compare with steady_clock
// times taken hours later. Immutable once made, so any thread may read it without locks.
class CallbackClock {
 public:
  enum class Source { kSteadyClock, kTimeStampCounter };

  // Any thread but an audio thread: the process's clock, on the time-stamp counter where it is
  // invariant. Its first call measures the counter's rate, which takes about 10 ms.
  static const CallbackClock& Get();

  // Measures the counter's rate now when `source` is the counter; falls back to steady_clock
  // when the processor has no invariant counter or the measured rate is implausible.
  explicit CallbackClock(Source source);

  // Any thread, the audio thread included: never blocks, allocates or fails.
  std::int64_t NowNs() const;
  Source GetSource() const { return source_; }

 private:
  Source source_ = Source::kSteadyClock;
  std::uint64_t originTicks_ = 0;
  std::int64_t originNs_ = 0;
  double nsPerTick_ = 0.0;
};

}  // namespace velmor::device
