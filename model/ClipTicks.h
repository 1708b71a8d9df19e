#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// Ticks of the arrangement's time line: 960 to a beat, 3840 to a 4/4 bar.
inline constexpr std::int32_t kTicksPerBeat = 960;

// A tick position or length computed in 64 bits, clamped to the 32-bit range clip values hold.
std::int32_t ClampTicks(std::int64_t ticks);
// A tick count held in a double, truncated toward zero and clamped to the 32-bit range; NaN
// gives 0.
std::int32_t TruncateTicks(double ticks);

}  // namespace velmor::tidewheel::model
