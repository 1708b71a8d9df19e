#include "velmor/device/CallbackClock.h"

#include <chrono>
#include <limits>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMOR_HAS_TIME_STAMP_COUNTER 1
#endif

namespace velmor::device {

namespace {

// Long enough that the read noise of both clocks (well under a microsecond) stays about 1e-5
// of it.
constexpr std::chrono::milliseconds kCalibrationTime{10};
// Counters outside this range are not what they claim to be.
constexpr double kMinimumTicksPerNs = 0.1;
constexpr double kMaximumTicksPerNs = 20.0;
constexpr int kSampleTries = 5;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

#if defined(VELMOR_HAS_TIME_STAMP_COUNTER)

bool HasInvariantCounter() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000007) return false;
  __get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx);
  constexpr unsigned kInvariantTscBit = 1u << 8;
  return (edx & kInvariantTscBit) != 0;
}

struct Sample {
  std::uint64_t ticks = 0;
  std::int64_t ns = 0;
};

// A steady_clock reading and the counter at the same moment: of a few tries, the one whose
// counter reads around it lie closest together, so a preemption in between does not count.
Sample TakeSample() {
  Sample best;
  std::uint64_t bestSpread = std::numeric_limits<std::uint64_t>::max();
  for (int i = 0; i < kSampleTries; ++i) {
    const std::uint64_t before = __rdtsc();
    const std::int64_t ns = SteadyNowNs();
    const std::uint64_t after = __rdtsc();
    if (after - before < bestSpread) {
      bestSpread = after - before;
      best = {before + (after - before) / 2, ns};
    }
  }
  return best;
}

#endif

}  // namespace

const CallbackClock& CallbackClock::Get() {
  static const CallbackClock clock(Source::kTimeStampCounter);
  return clock;
}

CallbackClock::CallbackClock(Source source) {
#if defined(VELMOR_HAS_TIME_STAMP_COUNTER)
  if (source != Source::kTimeStampCounter || !HasInvariantCounter()) return;
  const Sample first = TakeSample();
  std::this_thread::sleep_for(kCalibrationTime);
  const Sample second = TakeSample();
  if (second.ticks <= first.ticks) return;
  const double ticksPerNs =
      static_cast<double>(second.ticks - first.ticks) / static_cast<double>(second.ns - first.ns);
  if (!(ticksPerNs >= kMinimumTicksPerNs && ticksPerNs <= kMaximumTicksPerNs)) return;
  source_ = Source::kTimeStampCounter;
  originTicks_ = first.ticks;
  originNs_ = first.ns;
  nsPerTick_ = 1.0 / ticksPerNs;
#else
  (void)source;
#endif
}

std::int64_t CallbackClock::NowNs() const {
#if defined(VELMOR_HAS_TIME_STAMP_COUNTER)
  if (source_ == Source::kTimeStampCounter) {
    // Signed, so that a core whose counter lags the calibrating one by a few ticks reads just
    // before the origin rather than far in the future.
    const auto ticks = static_cast<std::int64_t>(__rdtsc() - originTicks_);
    return originNs_ + static_cast<std::int64_t>(static_cast<double>(ticks) * nsPerTick_);
  }
#endif
  return SteadyNowNs();
}

}  // namespace velmor::device
