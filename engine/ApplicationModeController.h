#pragma once

#include <cstdint>
#include <memory>

#include "model/ModeTracker.h"
#include "velmor/data/DataConnection.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {
class Application;
class Onboarding;
class OnboardingUser;
class Settings;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel::engine {

// The state of the user's account as the mode controller sees it.
enum class LoginStatus : std::int32_t {
  LoggedOut = 0,
  Authenticated = 1,
};

// Decides the application mode the notification system shows notifications by: STARTUP until
// the user logs in, PROMOTION while logged in with no project open, no onboarding tour running
// and the secondary output off, PERFORMANCE otherwise. Recomputes on every change of its
// inputs, tells its listeners and writes the application's "Mode". Main thread; made and owned
// by the engine. The account's two values are the caller's and outlive the controller.
class ApplicationModeController : public data::DataConnection, public notification::ModeTracker {
 public:
  ApplicationModeController(model::Application& application, data::DataValue<LoginStatus>& loginStatus,
                            data::DataValue<std::int32_t>& userId);
  ~ApplicationModeController() override;

  // Registers the observers again after a Disconnect.
  void Connect() override;
  void Disconnect() override;
  void UpdateMode();
  // Nothing when "Mode" holds the mode already; listeners hear only a mode they were not told last.
  void SetMode(notification::ApplicationMode mode);
  // Whether a tour of the logged-in user runs: the first user group of the user id decides.
  bool IsOnboardingRunning(const model::Onboarding& onboarding) const;

 private:
  void ObserveSettings(model::Settings& settings);
  void ObserveOnboarding(model::Onboarding& onboarding);
  void ObserveUser(model::Onboarding& onboarding, model::OnboardingUser& user);
  void RecomputeOnboarding();
  void RecheckOnboarding(const model::Onboarding& onboarding);

  model::Application& application_;
  data::DataValue<LoginStatus>& loginStatus_;
  data::DataValue<std::int32_t>& userId_;
  bool loggedIn_ = false;
  bool projectOpen_ = false;
  bool onboardingRunning_ = false;
  bool secondaryOutput_ = false;
  std::int32_t user_ = 0;
  notification::ApplicationMode toldMode_ = notification::ApplicationMode::STARTUP;
  // Expires with the controller: a listener may destroy it while it is told.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace velmor::tidewheel::engine
