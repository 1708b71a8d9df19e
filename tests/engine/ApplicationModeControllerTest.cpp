#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ApplicationModeController.h"
#include "model/Application.h"
#include "model/Navigation.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::engine {
namespace {

using notification::ApplicationMode;

class RecordingListener : public notification::ModeTracker::Listener {
 public:
  void OnApplicationModeChanged(ApplicationMode mode) override { modes.push_back(mode); }
  std::vector<ApplicationMode> modes;
};

class ApplicationModeControllerTest : public ::testing::Test {
 protected:
  ApplicationModeControllerTest() {
    settings = model::AppendChild(application, std::make_unique<model::Settings>());
    onboarding = model::AppendChild(*settings, std::make_unique<model::Onboarding>());
    controller = std::make_unique<ApplicationModeController>(application, loginStatus, userId);
    controller->AddListener(&listener);
  }

  void LogIn(std::int32_t user) {
    userId.Set(user, nullptr);
    loginStatus.Set(LoginStatus::Authenticated, nullptr);
  }
  model::OnboardingSequenceStatus* AddTour(std::int32_t user, model::OnboardingSequenceState state) {
    auto* group = model::AppendChild(*onboarding, std::make_unique<model::OnboardingUser>());
    group->UserId().Set(user, nullptr);
    auto* status = model::AppendChild(*group, std::make_unique<model::OnboardingSequenceStatus>());
    status->State().Set(state, nullptr);
    return status;
  }
  void SetSecondaryOutput(bool on) {
    data::GetTypedValue<bool>(*settings, "SecondaryAudioOutputEnabled")->Set(on, nullptr);
  }
  ApplicationMode Mode() const { return application.Mode().Get(); }

  model::Application application;
  model::Settings* settings = nullptr;
  model::Onboarding* onboarding = nullptr;
  data::DataValue<LoginStatus> loginStatus{"LoginStatus", LoginStatus::LoggedOut, "", false, true};
  data::DataValue<std::int32_t> userId{"UserId", 0, "", false, true};
  std::unique_ptr<ApplicationModeController> controller;
  RecordingListener listener;
};

TEST_F(ApplicationModeControllerTest, ModeFollowsLoginProjectSecondaryOutputAndLogout) {
  EXPECT_EQ(Mode(), ApplicationMode::STARTUP);
  application.CurrentProjectPath().Set("/music/Song.zod", nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::STARTUP) << "nothing counts while logged out";
  LogIn(7);
  EXPECT_EQ(Mode(), ApplicationMode::PERFORMANCE);
  application.CurrentProjectPath().Set("", nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PROMOTION);
  SetSecondaryOutput(true);
  EXPECT_EQ(Mode(), ApplicationMode::PERFORMANCE);
  SetSecondaryOutput(false);
  loginStatus.Set(LoginStatus::LoggedOut, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::STARTUP);
  EXPECT_EQ(listener.modes, (std::vector<ApplicationMode>{ApplicationMode::PERFORMANCE, ApplicationMode::PROMOTION,
                                                          ApplicationMode::PERFORMANCE, ApplicationMode::PROMOTION,
                                                          ApplicationMode::STARTUP}));
}

TEST_F(ApplicationModeControllerTest, OnlyTheFirstUserGroupOfTheLoggedInUserCounts) {
  model::OnboardingSequenceStatus* first = AddTour(7, model::OnboardingSequenceState::STANDBY);
  AddTour(7, model::OnboardingSequenceState::ACTIVATED);
  AddTour(0, model::OnboardingSequenceState::ACTIVATED);
  LogIn(7);
  EXPECT_EQ(Mode(), ApplicationMode::PROMOTION);
  first->State().Set(model::OnboardingSequenceState::ACTIVATED, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PERFORMANCE);
  first->State().Set(model::OnboardingSequenceState::COMPLETED, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PROMOTION);
  first->State().Set(model::OnboardingSequenceState::ACTIVATED, nullptr);
  first->GetParent()->RemoveChild(first, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PROMOTION) << "a removed tour no longer runs";

  userId.Set(0, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PROMOTION) << "user id 0 never has a tour running";
}

TEST_F(ApplicationModeControllerTest, AModeSetElsewhereIsNotToldAgainAndAListenerMayDestroyTheController) {
  LogIn(7);
  ASSERT_EQ(listener.modes, std::vector<ApplicationMode>{ApplicationMode::PROMOTION});
  application.Mode().Set(ApplicationMode::PERFORMANCE, nullptr);
  application.CurrentProjectPath().Set("/music/Song.zod", nullptr);
  EXPECT_EQ(listener.modes, std::vector<ApplicationMode>{ApplicationMode::PROMOTION})
      << "the mode already held is not told";

  struct Destroyer : notification::ModeTracker::Listener {
    std::unique_ptr<ApplicationModeController>* owner = nullptr;
    void OnApplicationModeChanged(ApplicationMode) override { owner->reset(); }
  } destroyer;
  destroyer.owner = &controller;
  controller->AddListener(&destroyer);
  loginStatus.Set(LoginStatus::LoggedOut, nullptr);
  EXPECT_EQ(controller, nullptr);
  EXPECT_EQ(Mode(), ApplicationMode::PERFORMANCE) << "a destroyed controller writes nothing more";
  application.CurrentProjectPath().Set("", nullptr);  // no observer is left
}

}  // namespace
}  // namespace velmor::tidewheel::engine
