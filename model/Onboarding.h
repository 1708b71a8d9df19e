#pragma once

#include <cstdint>
#include <string>

#include "model/OnboardingSequenceState.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// The onboarding tours' progress, under the settings group: one user group per user, one
// status group per tour under each user. Saved with the settings, so no value is transient;
// none is recorded for undo.

class Onboarding : public data::DataGroup {
 public:
  Onboarding();
};

class OnboardingUser : public data::DataGroup {
 public:
  OnboardingUser();
  ~OnboardingUser() override;

  data::DataValue<std::int32_t>& UserId() const { return *userId_; }

 private:
  data::DataValue<std::int32_t>* userId_;
};

class OnboardingSequenceStatus : public data::DataGroup {
 public:
  OnboardingSequenceStatus();
  ~OnboardingSequenceStatus() override;

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<OnboardingSequenceState>& State() const { return *state_; }

 private:
  data::DataValue<std::string>* name_;
  data::DataValue<OnboardingSequenceState>* state_;
};

}  // namespace velmor::tidewheel::model
