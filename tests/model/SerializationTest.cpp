#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/AssetListViewColumn.h"
#include "model/KeyNotation.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

// The settings tree as the settings controller saves it: preferences, columns, onboarding.
class SettingsTreeTest : public ::testing::Test {
 protected:
  SettingsTreeTest() {
    factory.Register<Settings>("settings");
    factory.Register<AssetListViewColumn>("assetListViewColumn");
    factory.Register<Onboarding>("onboarding");
    factory.Register<OnboardingUser>("onboardingUser");
    factory.Register<OnboardingSequenceStatus>("onboardingSequenceStatus");
  }

  // A settings tree with every kind of value changed from its default.
  std::unique_ptr<Settings> MakeChangedTree() {
    auto settings = std::make_unique<Settings>();
    const data::CallerID loader;
    static_cast<data::DataValue<musical_theory::KeyNotation>*>(settings->GetValue("PreferredKeyNotation"))
        ->Set(musical_theory::KeyNotation::OPEN, &loader);
    static_cast<data::DataValue<std::vector<std::int32_t>>*>(settings->GetValue("PreferredAudioInputChannels"))
        ->Set({2, 3}, &loader);
    static_cast<data::DataValue<std::vector<std::string>>*>(settings->GetValue("RecentProjectPaths"))
        ->Set({"/a.zod", "/b.zod"}, &loader);
    auto* column = static_cast<AssetListViewColumn*>(settings->AddChild(std::make_unique<AssetListViewColumn>()));
    column->Attribute().Set(library::AssetAttribute{19}, &loader);
    column->Order().Set(3, &loader);
    auto* onboarding = settings->AddChild(std::make_unique<Onboarding>());
    auto* user = static_cast<OnboardingUser*>(onboarding->AddChild(std::make_unique<OnboardingUser>()));
    user->UserId().Set(7, &loader);
    auto* status = static_cast<OnboardingSequenceStatus*>(user->AddChild(std::make_unique<OnboardingSequenceStatus>()));
    status->Name().Set("first_tour", &loader);
    status->State().Set(OnboardingSequenceState::COMPLETED, &loader);
    return settings;
  }

  data::DataGroupFactory factory;
};

TEST_F(SettingsTreeTest, WholeTreeRoundTripsWithValuesInDeclarationOrder) {
  const data::DataGroupSerializationJSON serialization(false, true, factory, nullptr);
  const auto settings = MakeChangedTree();
  const std::string text = serialization.Serialize(*settings);

  std::size_t previous = 0;
  for (const auto& value : settings->GetValues()) {
    const std::size_t position = text.find("\"" + value->GetName() + "\"");
    ASSERT_NE(position, std::string::npos) << value->GetName();
    EXPECT_GT(position, previous) << value->GetName() << " out of order";
    previous = position;
  }

  Settings loaded;
  ASSERT_TRUE(serialization.Deserialize(loaded, text));
  EXPECT_EQ(serialization.Serialize(loaded), text);
  ASSERT_EQ(loaded.GetAssetListViewColumns().size(), 1u);
  EXPECT_EQ(loaded.GetAssetListViewColumns()[0]->Order().Get(), 3);
  EXPECT_EQ(loaded.GetValue("PreferredKeyNotation")->ToString(), "1");
}

TEST_F(SettingsTreeTest, SavedFormKeepsOnlyColumnsAndOnboarding) {
  const data::DataGroupSerializationJSON serialization(false, false, factory, nullptr);
  const std::string text = serialization.Serialize(*MakeChangedTree());
  EXPECT_EQ(text.find("PreferredKeyNotation"), std::string::npos) << text;
  EXPECT_EQ(text.find("RecentProjectPaths"), std::string::npos);
  for (const char* saved : {"\"Attribute\"", "\"Order\"", "\"UserId\"", "\"first_tour\"", "\"State\""}) {
    EXPECT_NE(text.find(saved), std::string::npos) << saved << " in " << text;
  }
}

// The onboarding tours reach their state with the framework commands only.
class OnboardingCommandsTest : public testing::ModelFixture {
 protected:
  OnboardingCommandsTest() : serialization(false, true, factory, nullptr) {
    factory.Register<OnboardingUser>("onboardingUser");
    factory.Register<OnboardingSequenceStatus>("onboardingSequenceStatus");
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    auto* settings = application->AddChild(std::make_unique<Settings>());
    onboarding = static_cast<Onboarding*>(settings->AddChild(std::make_unique<Onboarding>()));
  }
  // The tree goes before the factory and serialiser it refers to.
  ~OnboardingCommandsTest() override { core.reset(); }

  data::DataGroupFactory factory;
  data::DataGroupSerializationJSON serialization;
  Onboarding* onboarding = nullptr;
};

TEST_F(OnboardingCommandsTest, UsersAndStatusesAreInsertedSetAndRemovedByCommand) {
  const std::string root = "application.settings.onboarding";
  EXPECT_EQ(Send(root, "InsertChildGroup", R"({"data":"{\"onboardingUser\":{\"UserId\":5}}"})"), testing::kSuccess);
  EXPECT_EQ(Send(root, "InsertChildGroup", R"({"data":"{\"onboardingUser\":{}}"})"), testing::kSuccess);
  ASSERT_EQ(onboarding->GetChildren("onboardingUser").size(), 2u);
  auto* second = static_cast<OnboardingUser*>(onboarding->GetChild("onboardingUser", 1));
  EXPECT_EQ(second->UserId().Get(), -1);
  EXPECT_EQ(Send(root + ".onboardingUser[1].UserId", "SetData", R"({"data":8})"), testing::kSuccess);
  EXPECT_EQ(second->UserId().Get(), 8);

  EXPECT_EQ(Send(root + ".onboardingUser[1]", "InsertChildGroup",
                 R"({"data":"{\"onboardingSequenceStatus\":{\"Name\":\"tour\"}}"})"),
            testing::kSuccess);
  auto* status = static_cast<OnboardingSequenceStatus*>(second->GetChild("onboardingSequenceStatus", 0));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Name().Get(), "tour");
  EXPECT_EQ(Send(root + ".onboardingUser[1].onboardingSequenceStatus[0].State", "SetData", R"({"data":"1"})"),
            testing::kSuccess);
  EXPECT_EQ(status->State().Get(), OnboardingSequenceState::ACTIVATED);

  EXPECT_EQ(Send(root, "RemoveChildGroup", R"({"type":"onboardingUser","index":0})"), testing::kSuccess);
  ASSERT_EQ(onboarding->GetChildren("onboardingUser").size(), 1u);
  EXPECT_EQ(onboarding->GetChild("onboardingUser", 0), second);
}

}  // namespace
}  // namespace velmor::tidewheel::model
