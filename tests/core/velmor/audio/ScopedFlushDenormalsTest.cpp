#include "velmor/audio/ScopedFlushDenormals.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <limits>

namespace velmor::audio {
namespace {

constexpr unsigned kBothBits = 0x8040;
constexpr unsigned kRoundingBits = 0x6000;
constexpr unsigned kStickyFlags = 0x3f;  // set by the arithmetic itself

// Puts the register back whatever a failing test left in it.
class ScopedFlushDenormalsTest : public ::testing::Test {
 protected:
  void TearDown() override { _mm_setcsr(saved_); }
  const unsigned saved_ = _mm_getcsr();
};

TEST_F(ScopedFlushDenormalsTest, FlushesWhileItLivesAndRestoresOnlyItsOwnBits) {
  _mm_setcsr(saved_ & ~kBothBits);
  volatile float denormal = std::numeric_limits<float>::denorm_min();
  EXPECT_NE(denormal * 1.0f, 0.0f);
  {
    const ScopedFlushDenormals scope;
    EXPECT_EQ(_mm_getcsr() & kBothBits, kBothBits);
    EXPECT_EQ(denormal * 1.0f, 0.0f);
    {
      const ScopedFlushDenormals inner;  // finds the bits on: restores nothing
    }
    EXPECT_EQ(_mm_getcsr() & kBothBits, kBothBits);
    _mm_setcsr(_mm_getcsr() ^ kRoundingBits);  // a change made meanwhile
  }
  EXPECT_EQ(_mm_getcsr() & ~kStickyFlags, ((saved_ & ~kBothBits) ^ kRoundingBits) & ~kStickyFlags);
}

TEST_F(ScopedFlushDenormalsTest, TurnsOnOnlyTheMissingBit) {
  _mm_setcsr((saved_ & ~kBothBits) | 0x40);
  {
    const ScopedFlushDenormals scope;
    EXPECT_EQ(_mm_getcsr() & kBothBits, kBothBits);
  }
  EXPECT_EQ(_mm_getcsr() & kBothBits, 0x40u);
}

}  // namespace
}  // namespace velmor::audio
