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
    auto* status =
        static_cast<OnboardingSequenceStatus*>(user->AddChild(std::make_unique<OnboardingSequenceStatus>()));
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

}  // namespace
}  // namespace velmor::tidewheel::model
