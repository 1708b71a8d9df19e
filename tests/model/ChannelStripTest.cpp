#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/Connections.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

const data::CallerID kTest;

// (from, to, from port, to port, type) of one connection.
using Link = std::tuple<std::int32_t, std::int32_t, int, int, int>;

std::vector<Link> Links(const data::DataGroup& group) {
  std::vector<Link> links;
  for (audio::model::Connection* connection : audio::model::GetConnections(group)) {
    links.emplace_back(connection->From().Get(), connection->To().Get(), connection->FromPort().Get(),
                       connection->ToPort().Get(), static_cast<int>(connection->Type().Get()));
  }
  std::sort(links.begin(), links.end());
  return links;
}

Link LinkOf(const data::DataGroup& from, const data::DataGroup& to, int fromPort, int toPort, int type) {
  return {from.GetId(), to.GetId(), fromPort, toPort, type};
}

void SetDouble(data::DataGroup* group, const char* name, double value) {
  ASSERT_NE(group, nullptr);
  data::GetTypedValue<double>(*group, name)->Set(value, &kTest);
}

double GetDouble(const data::DataGroup* group, const char* name) {
  return data::GetTypedValue<double>(*group, name)->Get();
}

class ChannelStripTest : public testing::SerializedAudioNodeFixture {
 protected:
  // A strip with its mixer nodes and two effects units; the second holds the slots.
  ChannelStrip* AddStrip(data::DataGroup& parent, int slots) {
    auto* strip = static_cast<ChannelStrip*>(parent.AddChild(Make("channelStrip")));
    for (const char* key : {"trim", "threeBandEQ", "comboFilter", "pan", "level"}) strip->AddChild(Make(key));
    for (int unit = 0; unit < 2; ++unit) {
      auto* added = static_cast<EffectsUnit*>(strip->AddChild(Make("effectsUnit")));
      added->AddChild(Make("passThrough"));
      if (unit == 1) added->SetEffectSlotCount(static_cast<unsigned>(slots));
    }
    return strip;
  }
  ChannelStrip* AddStrip(int slots) { return AddStrip(*graph, slots); }

  static EffectSlot* Slot(const ChannelStrip& strip, int index) {
    return GetEffectSlots(*GetEffectsUnit(strip, 1))[index];
  }

  // Puts an effect and its pre-effect node into the slot, as a load leaves it.
  data::DataGroup* LoadEffect(EffectSlot& slot, const std::string& name) {
    data::DataGroup* effect = slot.AddChild(Make("effect"));
    data::GetTypedValue<std::string>(*effect, "Name")->Set(name, &kTest);
    data::DataGroup* pre = slot.AddChild(Make("preEffect"));
    audio::model::AddConnection(slot, *pre, *effect, 0, 0, audio::model::ConnectionType::Audio);
    slot.EffectPath().Set(":/effects/" + name + ".velmor-effect", &kTest);
    slot.EffectMode().Set(2, &kTest);
    return effect;
  }
};

TEST_F(ChannelStripTest, CopiesMixerSettingsButNoSlotBetweenUnequalUnits) {
  ChannelStrip* source = AddStrip(3);
  ChannelStrip* target = AddStrip(2);
  SetDouble(GetTrim(*source), "Gain", 2.0);
  SetDouble(GetThreeBandEQ(*source), "MidFrequency", 900.0);
  SetDouble(GetThreeBandEQ(*source), "HighQ", 2.0);
  SetDouble(GetThreeBandEQ(*source), "LowGain", -6.0);
  SetDouble(GetComboFilter(*source), "Value", 0.5);
  SetDouble(GetLevel(*source), "Gain", 0.25);
  SetDouble(GetPan(*source), "Position", -1.0);
  GetEffectsUnit(*source, 1)->BeatsMultiplier().Set(3, &kTest);
  Slot(*source, 0)->EffectPath().Set("elsewhere", &kTest);

  target->CopySettingsFrom(*source, &kTest);

  EXPECT_DOUBLE_EQ(GetDouble(GetTrim(*target), "Gain"), 2.0);
  EXPECT_DOUBLE_EQ(GetDouble(GetThreeBandEQ(*target), "MidFrequency"), 900.0);
  EXPECT_DOUBLE_EQ(GetDouble(GetThreeBandEQ(*target), "HighQ"), 2.0);
  EXPECT_DOUBLE_EQ(GetDouble(GetThreeBandEQ(*target), "LowGain"), -6.0);
  EXPECT_DOUBLE_EQ(GetDouble(GetComboFilter(*target), "Value"), 0.5);
  EXPECT_DOUBLE_EQ(GetDouble(GetLevel(*target), "Gain"), 0.25);
  EXPECT_DOUBLE_EQ(GetDouble(GetPan(*target), "Position"), 0.0) << "pan is not a copied setting";
  EXPECT_EQ(GetEffectsUnit(*target, 1)->BeatsMultiplier().Get(), 3);
  EXPECT_EQ(Slot(*target, 0)->EffectPath().Get(), "");
  EXPECT_EQ(GetEffectSlots(*GetEffectsUnit(*target, 1)).size(), 2u);
}

TEST_F(ChannelStripTest, CopyingALoadedEffectOntoAnEmptySlotWiresIt) {
  ChannelStrip* source = AddStrip(1);
  ChannelStrip* target = AddStrip(1);
  LoadEffect(*Slot(*source, 0), "Echo");
  Slot(*source, 0)->MacroValue().Set(0.75, &kTest);
  data::GetTypedValue<bool>(*GetPostEffect(*Slot(*source, 0)), "EffectLoaded")->Set(true, &kTest);
  data::GetTypedValue<bool>(*GetBooleanMacro(*Slot(*source, 0)), "Value")->Set(true, &kTest);
  EffectSlot& slot = *Slot(*target, 0);
  const std::vector<Link> before = Links(slot);

  target->CopySettingsFrom(*source, &kTest);

  Effect* effect = GetEffect(slot);
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(effect, GetEffect(*Slot(*source, 0))) << "a copy";
  EXPECT_EQ(data::GetTypedValue<std::string>(*effect, "Name")->Get(), "Echo");
  EXPECT_EQ(slot.EffectPath().Get(), ":/effects/Echo.velmor-effect");
  EXPECT_DOUBLE_EQ(slot.MacroValue().Get(), 0.75);
  auto* pre = GetPreEffect(slot);
  auto* post = GetPostEffect(slot);
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(data::GetTypedValue<std::int32_t>(*pre, "EffectMode")->Get(), 2);
  EXPECT_EQ(data::GetTypedValue<std::int32_t>(*post, "EffectMode")->Get(), 2);
  EXPECT_TRUE(data::GetTypedValue<bool>(*post, "EffectLoaded")->Get());
  EXPECT_TRUE(data::GetTypedValue<bool>(*GetBooleanMacro(slot), "Value")->Get());
  const data::DataGroup& macro = *GetBooleanMacro(slot);
  std::vector<Link> expected = before;
  for (const Link& link :
       {LinkOf(slot, *pre, 0, 0, 0), LinkOf(slot, *pre, 1, 1, 0), LinkOf(*pre, *effect, 0, 0, 0),
        LinkOf(*pre, *effect, 1, 1, 0), LinkOf(*effect, *post, 0, 2, 0), LinkOf(*effect, *post, 1, 3, 0),
        LinkOf(macro, *pre, 0, 0, 1), LinkOf(macro, *post, 1, 0, 1)}) {
    expected.push_back(link);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Links(slot), expected);
}

TEST_F(ChannelStripTest, CopyingAnEmptySlotUnloadsTheTargetAndReplacingAnEffectRewiresIt) {
  ChannelStrip* source = AddStrip(2);
  ChannelStrip* target = AddStrip(2);
  EffectSlot& emptied = *Slot(*target, 0);
  EffectSlot& replaced = *Slot(*target, 1);
  const std::vector<Link> bare = Links(emptied);
  const std::vector<Link> chained = Links(replaced);
  LoadEffect(emptied, "Reverb");
  LoadEffect(replaced, "Reverb");
  LoadEffect(*Slot(*source, 1), "Flanger");
  const data::DataGroup* pre = GetPreEffect(replaced);
  const data::DataGroup* post = GetPostEffect(replaced);

  target->CopySettingsFrom(*source, &kTest);

  EXPECT_EQ(GetEffect(emptied), nullptr);
  EXPECT_EQ(GetPreEffect(emptied), nullptr);
  EXPECT_EQ(Links(emptied), bare) << "no connection is left to the removed nodes";
  EXPECT_EQ(emptied.EffectPath().Get(), "");
  const Effect* effect = GetEffect(replaced);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(data::GetTypedValue<std::string>(*effect, "Name")->Get(), "Flanger");
  EXPECT_EQ(GetPreEffect(replaced), pre);
  std::vector<Link> expected = chained;
  for (const Link& link : {LinkOf(*pre, *effect, 0, 0, 0), LinkOf(*pre, *effect, 1, 1, 0),
                           LinkOf(*effect, *post, 0, 2, 0), LinkOf(*effect, *post, 1, 3, 0)}) {
    expected.push_back(link);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Links(replaced), expected);
}

TEST_F(ChannelStripTest, SetEffectSlotCountsGrowsAndShrinksEachUnit) {
  data::DataGroup* channel = AddToTree(Make("deckChannel"));
  ChannelStrip* strip = AddStrip(*channel, 5);
  GetEffectsUnit(*strip, 0)->SetEffectSlotCount(2);
  const auto counts = [strip] {
    return std::vector<std::size_t>{GetEffectSlots(*GetEffectsUnit(*strip, 0)).size(),
                                    GetEffectSlots(*GetEffectsUnit(*strip, 1)).size()};
  };
  SetEffectSlotCounts(*channel, {0, 3});
  EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 3}));
  SetEffectSlotCounts(*channel, {1});
  EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 3})) << "a unit without a count is left alone";
  SetEffectSlotCounts(*channel, {1, 2, 4});
  EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 2})) << "a count without a unit is ignored";
  SetEffectSlotCounts(*AddToTree(Make("deckChannel")), {0, 3});  // no strip: nothing to do
}

TEST_F(ChannelStripTest, SelectLevelGainAutomationPointsAtTheLevelGain) {
  auto* channel = static_cast<TrackChannel*>(AddToTree(Make("sceneTrackChannel")));
  const data::DataGroup* level = AddStrip(*AddToTree(Make("sceneTrackChannel")), 0)->GetChild("level", 0);
  registry.EnableUndo();
  const data::ActionList& undo = *registry.GetActionList();
  data::DataValueBase& selected = *channel->GetValue("SelectedAutomatableParameterId");
  channel->SelectLevelGainAutomation();
  EXPECT_EQ(selected.ToString(), "-1");
  EXPECT_EQ(undo.GetHistorySize(), 0u);
  auto& withStrip = static_cast<TrackChannel&>(*level->GetParent()->GetParent());
  withStrip.SelectLevelGainAutomation();
  EXPECT_EQ(withStrip.GetValue("SelectedAutomatableParameterId")->ToString(),
            std::to_string(level->GetValue("Gain")->GetId()));
  EXPECT_EQ(undo.GetHistorySize(), 1u) << "the selection is recorded for undo";
}

TEST_F(ChannelStripTest, RemoveNodeConnectionsKeepsTheOthers) {
  data::DataGroup* group = AddToTree(Make("nodeGroup"));
  data::DataGroup* a = group->AddChild(Make("node"));
  data::DataGroup* b = group->AddChild(Make("node"));
  data::DataGroup* c = group->AddChild(Make("node"));
  audio::model::AddConnection(*group, *a, *b, 0, 1, audio::model::ConnectionType::Audio);
  audio::model::AddConnection(*group, *c, *a, 0, 0, audio::model::ConnectionType::Event);
  audio::model::AddConnection(*group, *b, *c, 1, 0, audio::model::ConnectionType::Audio);
  audio::model::RemoveNodeConnections(*group, *a, &kTest);
  EXPECT_EQ(Links(*group), std::vector<Link>{LinkOf(*b, *c, 1, 0, 0)});
}

}  // namespace
}  // namespace velmor::tidewheel::model
