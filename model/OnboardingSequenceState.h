#pragma once

#include <cstdint>

namespace velmor::tidewheel::model {

// How far one onboarding tour has got for a user.
enum class OnboardingSequenceState : std::int32_t {
  STANDBY = 0,
  ACTIVATED = 1,
  COMPLETED = 2,
};

}  // namespace velmor::tidewheel::model
