#include "velmor/audio/ScopedFlushDenormals.h"

#include <xmmintrin.h>

namespace velmor::audio {
namespace {

constexpr std::uint32_t kFlushToZero = 0x8000;
constexpr std::uint32_t kDenormalsAreZero = 0x40;
constexpr std::uint32_t kBothBits = kFlushToZero | kDenormalsAreZero;

}  // namespace

ScopedFlushDenormals::ScopedFlushDenormals() {
  const std::uint32_t old = _mm_getcsr();
  if ((old & kBothBits) == kBothBits) return;
  const std::uint32_t wanted = old | kBothBits;
  _mm_setcsr(wanted);
  changedBits_ = wanted ^ old;
}

ScopedFlushDenormals::~ScopedFlushDenormals() {
  if (changedBits_ != 0) _mm_setcsr(_mm_getcsr() & ~changedBits_);
}

}  // namespace velmor::audio
