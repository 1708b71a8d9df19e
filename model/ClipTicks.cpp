#include "model/ClipTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmor::tidewheel::model {

namespace {

using Limits = std::numeric_limits<std::int32_t>;

}  // namespace

std::int32_t ClampTicks(std::int64_t ticks) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(ticks, Limits::min(), Limits::max()));
}

std::int32_t TruncateTicks(double ticks) {
  if (std::isnan(ticks)) return 0;
  return static_cast<std::int32_t>(
      std::trunc(std::clamp(ticks, static_cast<double>(Limits::min()), static_cast<double>(Limits::max()))));
}

}  // namespace velmor::tidewheel::model
