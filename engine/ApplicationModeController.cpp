#include "engine/ApplicationModeController.h"

#include "model/Application.h"
#include "model/Navigation.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::engine {

using notification::ApplicationMode;

ApplicationModeController::ApplicationModeController(model::Application& application,
                                                     data::DataValue<LoginStatus>& loginStatus,
                                                     data::DataValue<std::int32_t>& userId)
    : application_(application), loginStatus_(loginStatus), userId_(userId) {
  Connect();
}

ApplicationModeController::~ApplicationModeController() = default;

void ApplicationModeController::Connect() {
  const data::CallerID* self = &GetCallerId();
  const auto onProjectPath = [this] {
    projectOpen_ = !application_.CurrentProjectPath().Get().empty();
    UpdateMode();
  };
  KeepHandle(application_.CurrentProjectPath().AddChangedCallback(onProjectPath, self));
  onProjectPath();
  const auto onLoginStatus = [this] {
    loggedIn_ = loginStatus_.Get() == LoginStatus::Authenticated;
    RecomputeOnboarding();
    UpdateMode();
  };
  KeepHandle(loginStatus_.AddChangedCallback(onLoginStatus, self));
  onLoginStatus();
  const auto onUserId = [this] {
    user_ = userId_.Get();
    RecomputeOnboarding();
    UpdateMode();
  };
  KeepHandle(userId_.AddChangedCallback(onUserId, self));
  onUserId();
  ObserveChildren<model::Settings>(application_, [this](model::Settings& settings, bool inserted) {
    if (inserted) ObserveSettings(settings);
  });
}

void ApplicationModeController::Disconnect() { ReleaseAllHandles(); }

void ApplicationModeController::ObserveSettings(model::Settings& settings) {
  data::DataValue<bool>* secondary = data::GetTypedValue<bool>(settings, "SecondaryAudioOutputEnabled");
  if (secondary != nullptr) {
    const auto onSecondary = [this, secondary] {
      secondaryOutput_ = secondary->Get();
      UpdateMode();
    };
    KeepHandle(settings, secondary->AddChangedCallback(onSecondary, &GetCallerId()));
    onSecondary();
  }
  ObserveChildren<model::Onboarding>(settings, [this](model::Onboarding& onboarding, bool inserted) {
    if (inserted) ObserveOnboarding(onboarding);
  });
}

void ApplicationModeController::ObserveOnboarding(model::Onboarding& onboarding) {
  ObserveChildren<model::OnboardingUser>(onboarding, [this, &onboarding](model::OnboardingUser& user, bool inserted) {
    RecheckOnboarding(onboarding);
    if (inserted) ObserveUser(onboarding, user);
  });
}

void ApplicationModeController::ObserveUser(model::Onboarding& onboarding, model::OnboardingUser& user) {
  ObserveChildren<model::OnboardingSequenceStatus>(
      user, [this, &onboarding](model::OnboardingSequenceStatus& status, bool inserted) {
        if (inserted) {
          KeepHandle(status, status.State().AddChangedCallback([this, &onboarding] { RecheckOnboarding(onboarding); },
                                                               &GetCallerId()));
        }
        RecheckOnboarding(onboarding);
      });
}

// After a change of the account: the settings' onboarding group answers, if there is one.
void ApplicationModeController::RecomputeOnboarding() {
  const model::Settings* settings = application_.GetSettings();
  const auto* onboarding = settings == nullptr ? nullptr : settings->GetTypedChild<model::Onboarding>("onboarding", 0);
  onboardingRunning_ = onboarding != nullptr && IsOnboardingRunning(*onboarding);
}

void ApplicationModeController::RecheckOnboarding(const model::Onboarding& onboarding) {
  const bool running = IsOnboardingRunning(onboarding);
  if (running == onboardingRunning_) return;
  onboardingRunning_ = running;
  UpdateMode();
}

bool ApplicationModeController::IsOnboardingRunning(const model::Onboarding& onboarding) const {
  if (!loggedIn_ || user_ <= 0) return false;
  for (const model::OnboardingUser* user : model::Children<model::OnboardingUser>(onboarding, "onboardingUser")) {
    if (user->UserId().Get() != user_) continue;
    for (const auto* status : model::Children<model::OnboardingSequenceStatus>(*user, "onboardingSequenceStatus")) {
      if (status->State().Get() == model::OnboardingSequenceState::ACTIVATED) return true;
    }
    return false;
  }
  return false;
}

void ApplicationModeController::UpdateMode() {
  if (!loggedIn_) {
    SetMode(ApplicationMode::STARTUP);
  } else if (!onboardingRunning_ && !secondaryOutput_ && !projectOpen_) {
    SetMode(ApplicationMode::PROMOTION);
  } else {
    SetMode(ApplicationMode::PERFORMANCE);
  }
}

void ApplicationModeController::SetMode(ApplicationMode mode) {
  if (application_.Mode().Get() == mode) return;
  if (mode != toldMode_) {
    toldMode_ = mode;
    const std::weak_ptr<const bool> alive = alive_;
    TellListeners(mode);
    if (alive.expired()) return;
  }
  application_.Mode().Set(mode, &GetCallerId());
}

}  // namespace velmor::tidewheel::engine
