#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "model/AssetListViewColumn.h"
#include "model/Metadata.h"
#include "model/Mixer.h"
#include "model/Onboarding.h"
#include "model/SelectedDeck.h"
#include "support/LogCapture.h"

namespace velmor::tidewheel::model {
namespace {

TEST(ViewStateTest, NewGroupsHoldTheirDefaults) {
  const AssetListViewColumn column;
  EXPECT_EQ(column.GetName(), "assetListViewColumn");
  EXPECT_STREQ(column.GetDescription(), "Asset list view column properties");
  testing::ExpectValues(column,
                        {{"Attribute", "0", "The attribute of the column"},
                         {"Width", "0.0000000000", "The width of the column"},
                         {"Order", "-1", "The order of the column"}},
                        true, false);

  const Mixer mixer;
  EXPECT_EQ(mixer.GetName(), "mixer");
  EXPECT_STREQ(mixer.GetDescription(), "Mixer View Data");
  testing::ExpectValues(
      mixer,
      {{"ShowMixerView", "0", "Whether or not to display the Mixer View"},
       {"ScrollPosition", "0.0000000000", "The horizontal scroll position in the Mixer View"},
       {"ExpandedDecks", "", "The deck channel data ids of the decks which are expanded in the Mixer View"},
       {"DeckMixersCollapsed", "0", "Whether the scene deck channel strips are collapsed"},
       {"ActiveFocusArea", "2", "What focus area has active focus"}},
      true, true);
  EXPECT_EQ(mixer.ActiveFocusArea().Get(), Mixer::FocusArea::TRACKS);

  const Metadata metadata;
  EXPECT_EQ(metadata.GetName(), "metadata");
  EXPECT_STREQ(metadata.GetDescription(), "Any metadata associated with a velmor asset at the time of loading it");
  EXPECT_TRUE(metadata.GetValues().empty());
}

TEST(ViewStateTest, SelectedDeckHasOnePadValuePerMidiNote) {
  const SelectedDeck deck;
  EXPECT_STREQ(deck.GetDescription(), "Session-persistent data for the currently selected deck");
  std::vector<testing::ValueSpec> pads;
  for (int pad = 0; pad < 128; ++pad) {
    pads.push_back({"PianoPadPressed" + std::to_string(pad), "0", "Whether the piano pad is currently pressed"});
  }
  testing::ExpectValues(deck, pads, true, true);
  EXPECT_EQ(deck.GetValue("PianoPadPressed128"), nullptr);
  for (std::size_t pad : {0u, 64u, 127u}) {
    EXPECT_EQ(&deck.PianoPadPressed(pad), deck.GetValue("PianoPadPressed" + std::to_string(pad)));
  }
}

TEST(ViewStateTest, MetadataTextsAreAddedOnceAndThenSet) {
  Metadata metadata;
  const data::CallerID reader;
  metadata.SetText("artist", "First", &reader);
  metadata.SetText("album", "Record", &reader);
  metadata.SetText("artist", "Second", &reader);
  ASSERT_EQ(metadata.GetValues().size(), 2u);
  const auto& artist = *metadata.GetValues()[0];
  EXPECT_EQ(artist.GetName(), "artist");
  EXPECT_EQ(artist.ToString(), "Second");
  EXPECT_TRUE(artist.IsExcludedFromUndo());
  EXPECT_TRUE(artist.IsFullSerialisationOnly());
  EXPECT_EQ(metadata.GetValues()[1]->ToString(), "Record");
}

TEST(OnboardingTest, UsersAndSequenceStatusesNestWithoutLimit) {
  const velmor::testing::ErrorHookRecorder hooks;
  Onboarding onboarding;
  EXPECT_EQ(onboarding.GetName(), "onboarding");
  EXPECT_STREQ(onboarding.GetDescription(), "Contains state of onboarding sequences for each user");
  EXPECT_TRUE(onboarding.GetValues().empty());
  for (int user = 0; user < 3; ++user) {
    auto* added = static_cast<OnboardingUser*>(onboarding.AddChild(std::make_unique<OnboardingUser>()));
    ASSERT_NE(added, nullptr);
    testing::ExpectValues(
        *added, {{"UserId", "-1", "The ID of the user the onboarding sequence data is associated with"}}, true, false);
    for (int tour = 0; tour < 4; ++tour) {
      auto* status =
          static_cast<OnboardingSequenceStatus*>(added->AddChild(std::make_unique<OnboardingSequenceStatus>()));
      ASSERT_NE(status, nullptr);
      testing::ExpectValues(
          *status,
          {{"Name", "", "Name of the onboarding sequence"}, {"State", "0", "State of the onboarding sequence"}}, true,
          false);
    }
    EXPECT_EQ(added->GetChildren("onboardingSequenceStatus").size(), 4u);
    EXPECT_STREQ(added->GetDescription(), "Onboarding sequence status for an individual user");
  }
  EXPECT_EQ(onboarding.GetChildren("onboardingUser").size(), 3u);
  EXPECT_EQ(onboarding.AddChild(std::make_unique<OnboardingSequenceStatus>()), nullptr) << "statuses belong to users";
  EXPECT_STREQ(OnboardingSequenceStatus().GetDescription(), "Status of an oboarding sequence");
}

}  // namespace
}  // namespace velmor::tidewheel::model
