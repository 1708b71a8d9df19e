#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Mixer.h"
#include "model/Project.h"
#include "model/ProjectNavigation.h"
#include "model/Track.h"
#include "support/LogCapture.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/reader/ReaderAccessors.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using logging::Severity;
using logging::channel::Engine;
using Texts = std::vector<std::string>;
using testing::FailureCode;

rapidjson::Document Json(const char* text) {
  rapidjson::Document document;
  document.Parse(text);
  return document;
}

TEST(ReaderAccessorsTest, TypedAccessorsTreatAChildOfAnotherClassAsMissing) {
  model::Project project;
  EXPECT_EQ(model::GetMixer(project), nullptr);
  project.AddChild(std::make_unique<data::DataGroup>("mixer", "", data::ALLOW_ANY_CHILDREN));
  ASSERT_NE(project.GetChild("mixer", 0), nullptr);
  EXPECT_EQ(model::GetMixer(project), nullptr);

  model::EffectsUnit unit;
  unit.AddChild(std::make_unique<data::DataGroup>("effectSlot", "", data::ALLOW_ANY_CHILDREN));
  auto* slot = static_cast<model::EffectSlot*>(unit.AddChild(std::make_unique<model::EffectSlot>()));
  EXPECT_EQ(model::GetEffectSlot(unit, 0), nullptr);
  EXPECT_EQ(model::GetEffectSlot(unit, 1), slot);
  EXPECT_EQ(model::GetEffectSlot(unit, 2), nullptr);
}

TEST(ReaderAccessorsTest, RequiredChildrenFailWithTheModelCode) {
  ::velmor::testing::LogCapture log;
  ::velmor::testing::ErrorHookRecorder hook;
  model::Project project;
  auto* arrangement = static_cast<model::Arrangement*>(project.AddChild(std::make_unique<model::Arrangement>()));
  arrangement->AddChild(std::make_unique<data::DataGroup>("track", "", data::ALLOW_ANY_CHILDREN));
  auto* track = static_cast<model::Track*>(arrangement->AddChild(std::make_unique<model::Track>()));

  EXPECT_EQ(&RequireArrangement(project), arrangement);
  EXPECT_EQ(model::GetTrackCount(*arrangement), 2);
  EXPECT_EQ(&RequireTrack(*arrangement, 1), track);
  EXPECT_EQ(log.Messages(Engine), Texts{});

  EXPECT_EQ(FailureCode([&] { RequireTrack(*arrangement, 0); }), 1);
  EXPECT_EQ(FailureCode([&] { RequireTrack(*arrangement, 2); }), 1);
  EXPECT_EQ(FailureCode([&] { RequireAudioGraph(project); }), 1);
  EXPECT_EQ(FailureCode([&] { RequireEffectSlot(project, 0); }), 1);
  EXPECT_EQ(log.Messages(Engine, Severity::Error),
            (Texts{"Failed to get child group at index 0", "Failed to get child group at index 2",
                   "Failed to get child group", "Failed to get child group at index 0"}));
  EXPECT_EQ(hook.Calls(), 4);
}

TEST(ReaderAccessorsTest, AnUnboundVariableIsNoUserFileFailure) {
  const data::EndpointFormat::Variables variables{{"track_index", 4}};
  EXPECT_EQ(GetVariable(variables, "track_index"), 4);
  EXPECT_THROW(GetVariable(variables, "scene_slot_index"), std::out_of_range);
}

TEST(ReaderAccessorsTest, HasMemberNamesExactlyThatMember) {
  const rapidjson::Document object = Json(R"({"solo":false})");
  EXPECT_TRUE(HasMember(object, "solo"));
  EXPECT_FALSE(HasMember(object, "Solo"));
}

class DeckChannelIndexTest : public ::testing::Test {
 protected:
  void AddDeckChannels(int count) {
    for (int i = 0; i < count; ++i) {
      channels_.push_back(static_cast<model::DeckChannel*>(graph_.AddChild(std::make_unique<model::DeckChannel>())));
    }
  }
  // The id the index text selects; the failure's code and line when it selects none.
  int Read(const char* text) {
    return FailureCode([&] { ReadDeckChannelIndex(Json(text), graph_, selected_); });
  }

  ::velmor::testing::LogCapture log_;
  model::AudioGraph graph_;
  std::vector<model::DeckChannel*> channels_;
  data::DataValue<data::Id> selected_{"SelectedDeckChannelId", data::Id(7), "", true, false};
};

TEST_F(DeckChannelIndexTest, SelectsTheDeckChannelAtThePosition) {
  AddDeckChannels(3);
  EXPECT_EQ(Read("2"), -1);
  EXPECT_EQ(selected_.Get(), data::Id(channels_[2]->GetId()));
  EXPECT_EQ(log_.Messages(Engine), Texts{});
}

TEST_F(DeckChannelIndexTest, RefusesIndicesThatNameNoDeckChannel) {
  AddDeckChannels(2);
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c : {Case{"1.0", "Int expected"}, Case{"\"1\"", "Int expected"}, Case{"4294967296", "Int expected"},
                        Case{"-1", "Group index not valid: -1"}, Case{"2", "Group not valid"}}) {
    log_.Clear();
    EXPECT_EQ(Read(c.text), 0) << c.text;
    EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{c.line}) << c.text;
    EXPECT_EQ(selected_.Get(), data::Id(7)) << c.text;
  }
}

TEST_F(DeckChannelIndexTest, IndexZeroOfAGraphWithoutDeckChannelsSelectsNone) {
  EXPECT_EQ(Read("0"), -1);
  EXPECT_EQ(selected_.Get(), data::Id());
  EXPECT_EQ(Read("1"), 0);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Group not valid"});
}

}  // namespace
}  // namespace velmor::format
