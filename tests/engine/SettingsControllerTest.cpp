#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "ModelTestSupport.h"
#include "engine/SettingsController.h"
#include "engine/UsageDataOptOut.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Folders.h"
#include "velmor/format/schema/UserFileSchema.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel::engine {
namespace {

namespace fs = std::filesystem;

class RecordingOptOut : public UsageDataOptOut {
 public:
  void SetDryRun(bool dryRun) override { calls.push_back(dryRun); }
  std::vector<bool> calls;
};

// The engine's order: the schema and migration scripts first, then the settings controller on
// the application group of a registry with undo.
class SettingsControllerTest : public model::testing::ModelFixture {
 protected:
  SettingsControllerTest() {
    registry.EnableUndo();
    fs::create_directories(dataDirectory);
    fs::remove(settingsPath);
    fs::remove_all(contentFolder);
  }
  ~SettingsControllerTest() override { controller.reset(); }

  void Start() { controller = std::make_unique<SettingsController>(*application, schema, scripts, optOut); }
  std::string File() const { return filesystem::ReadFile(settingsPath); }
  model::Settings& Settings() const { return *application->GetSettings(); }
  template <typename T>
  data::DataValue<T>& Value(const char* name) const {
    return *data::GetTypedValue<T>(Settings(), name);
  }

  const std::string dataDirectory = GetApplicationDataDirectory();
  const std::string settingsPath = dataDirectory + "/settings.json";
  const std::string contentFolder =
      filesystem::GetKnownFolderPath(os::KnownFolder::Music) + "/Velmor Duvire/Content/";
  format::testing::FakeResources scripts;
  format::testing::FakeMigrator migrator;
  format::UserFileSchema schema{migrator};
  RecordingOptOut optOut;
  std::unique_ptr<SettingsController> controller;
};

TEST_F(SettingsControllerTest, DefaultsThenEveryChangeAndSaveSettingsWriteTheFileAndANewControllerReadsItBack) {
  Start();
  EXPECT_EQ(Value<std::string>("ContentFolder").Get(), contentFolder);
  EXPECT_TRUE(fs::is_directory(contentFolder));
  EXPECT_EQ(Value<double>("PreferredAudioSampleRate").Get(), 44100.0);
  EXPECT_FALSE(filesystem::Exists(settingsPath)) << "loading and attaching save nothing";
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), 0u) << "the load is not recorded for undo";
  EXPECT_FALSE(registry.GetActionList()->IsSuspended());
  EXPECT_EQ(optOut.calls, std::vector<bool>{false}) << "applied at attach";

  EXPECT_EQ(Send("application.settings.PreferredAudioSampleRate", "SetData", R"({"data":48000.0})"),
            model::testing::kSuccess);
  EXPECT_NE(File().find("\"preferred_audio_sample_rate\": 48000"), std::string::npos) << File();
  EXPECT_NE(File().find("\"content_folder\": \"" + contentFolder + "\""), std::string::npos);

  fs::remove(settingsPath);
  EXPECT_EQ(Send("application.settings", "SaveSettings"), model::testing::kSuccess);
  EXPECT_TRUE(filesystem::Exists(settingsPath)) << "SaveSettings always writes";

  EXPECT_EQ(Send("application.settings.SendUsageData", "SetData", R"({"data":false})"), model::testing::kSuccess);
  EXPECT_EQ(optOut.calls, (std::vector<bool>{false, true}));
  EXPECT_NE(File().find("\"send_usage_data\": false"), std::string::npos);

  fs::remove(settingsPath);
  Value<bool>("CountInEnabled").Set(false, &caller);
  EXPECT_TRUE(filesystem::Exists(settingsPath)) << "a value the file does not hold still saves";

  controller.reset();
  Start();
  EXPECT_EQ(Value<double>("PreferredAudioSampleRate").Get(), 48000.0);
  EXPECT_FALSE(Value<bool>("SendUsageData").Get());
  EXPECT_EQ(optOut.calls.back(), true);
}

TEST_F(SettingsControllerTest, OnboardingStatesSaveAtOnceWhileIdentifiersWaitForTheNextTrigger) {
  ASSERT_TRUE(filesystem::WriteFile(settingsPath, R"({"version": 23, "onboarding": [
      {"user_id": 5, "onboarding_sequences": [{"name": "FirstUseTour", "state": "standby"}]}]})"));
  Start();
  auto* user = Settings().GetTypedChild<model::Onboarding>("onboarding", 0)->GetTypedChild<model::OnboardingUser>(
      "onboardingUser", 0);
  ASSERT_NE(user, nullptr);
  auto* status = user->GetTypedChild<model::OnboardingSequenceStatus>("onboardingSequenceStatus", 0);
  fs::remove(settingsPath);

  user->UserId().Set(6, &caller);
  status->Name().Set("MakeARemixTour", &caller);
  EXPECT_FALSE(filesystem::Exists(settingsPath));
  status->State().Set(model::OnboardingSequenceState::ACTIVATED, &caller);
  const std::string saved = File();
  EXPECT_NE(saved.find("\"user_id\": 6"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"state\": \"activated\""), std::string::npos) << saved;

  // A status added later is watched too, and adding it saves nothing.
  fs::remove(settingsPath);
  auto* added = static_cast<model::OnboardingSequenceStatus*>(
      user->AddChildFromCaller(std::make_unique<model::OnboardingSequenceStatus>(), &caller));
  EXPECT_FALSE(filesystem::Exists(settingsPath));
  added->State().Set(model::OnboardingSequenceState::COMPLETED, &caller);
  EXPECT_TRUE(filesystem::Exists(settingsPath));
}

TEST_F(SettingsControllerTest, ConnectReplacesTheGroupFromTheFileWithoutSavingAndWatchesTheNewOne) {
  Start();
  EXPECT_EQ(Send("application.settings.Quantize", "SetData", R"({"data":false})"), model::testing::kSuccess);
  ASSERT_TRUE(filesystem::WriteFile(settingsPath, R"({"version": 23, "quantize_size": "1/8"})"));

  // Another observer hears the old group go and the new one come.
  model::testing::HandleOwner observer;
  std::vector<bool> seen;
  observer.Keep(application->AddChildRemovedCallback([&seen](data::DataGroup&, unsigned) { seen.push_back(false); },
                                                     &caller));
  observer.Keep(application->AddChildInsertedCallback([&seen](data::DataGroup&, unsigned) { seen.push_back(true); },
                                                      &caller));
  seen.clear();

  controller->Connect();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(File(), R"({"version": 23, "quantize_size": "1/8"})") << "the replaced group is not saved";
  EXPECT_EQ(Value<std::string>("QuantizeSize").Get(), "1/8");
  EXPECT_TRUE(Value<bool>("Quantize").Get());

  Value<bool>("Quantize").Set(false, &caller);
  EXPECT_NE(File().find("\"quantize\": false"), std::string::npos);

  // Disconnected, nothing saves and the group stays.
  controller->Disconnect();
  fs::remove(settingsPath);
  Value<bool>("Quantize").Set(true, &caller);
  EXPECT_FALSE(filesystem::Exists(settingsPath));
  EXPECT_NE(application->GetSettings(), nullptr);
}

TEST_F(SettingsControllerTest, ASuspendedUndoListStaysSuspended) {
  {
    const data::ActionList::ScopedSuspend suspend(registry.GetActionList());
    Start();
    EXPECT_TRUE(registry.GetActionList()->IsSuspended());
  }
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), 0u);
}

TEST(SettingsControllerContentFolderTest, TheContentFolderIsBelowTheMusicFolderAndNeverAtTheRoot) {
  EXPECT_EQ(SettingsController::MakeContentFolderPath("/home/me/Music"), "/home/me/Music/Velmor Duvire/Content/");
  EXPECT_EQ(SettingsController::MakeContentFolderPath(""), "");
}

}  // namespace
}  // namespace velmor::tidewheel::engine
