#include "model/Onboarding.h"

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

Onboarding::Onboarding()
    : DataGroup("onboarding", "Contains state of onboarding sequences for each user",
                {{"onboardingUser", Cardinality::Many}}) {}

OnboardingUser::OnboardingUser()
    : DataGroup("onboardingUser", "Onboarding sequence status for an individual user",
                {{"onboardingSequenceStatus", Cardinality::Many}}),
      userId_(DeclareSavedValue<std::int32_t>(*this, "UserId", -1,
                                              "The ID of the user the onboarding sequence data is associated with")) {}

OnboardingUser::~OnboardingUser() = default;

OnboardingSequenceStatus::OnboardingSequenceStatus()
    : DataGroup("onboardingSequenceStatus", "Status of an oboarding sequence", data::ALLOW_NO_CHILDREN),
      name_(DeclareSavedValue<std::string>(*this, "Name", "", "Name of the onboarding sequence")),
      state_(DeclareSavedValue(*this, "State", OnboardingSequenceState::STANDBY, "State of the onboarding sequence")) {}

OnboardingSequenceStatus::~OnboardingSequenceStatus() = default;

}  // namespace velmor::tidewheel::model
