#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "AudioNodeTestSupport.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MacroNodes.h"
#include "model/Navigation.h"

namespace velmor::tidewheel::model {
namespace {

// (from, to, from port, to port) of one audio connection.
using Link = std::tuple<std::int32_t, std::int32_t, int, int>;

// The audio connections held by the group, sorted.
std::vector<Link> AudioLinks(const data::DataGroup& group) {
  std::vector<Link> links;
  for (data::DataGroup* child : group.GetChildren("connection")) {
    auto& connection = static_cast<audio::model::Connection&>(*child);
    if (connection.Type().Get() != audio::model::ConnectionType::Audio) continue;
    links.emplace_back(connection.From().Get(), connection.To().Get(), connection.FromPort().Get(),
                       connection.ToPort().Get());
  }
  std::sort(links.begin(), links.end());
  return links;
}

// Stereo pairs along the chain of groups, sorted.
std::vector<Link> StereoChain(const std::vector<const data::DataGroup*>& chain) {
  std::vector<Link> links;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    for (int port : {0, 1}) links.emplace_back(chain[i]->GetId(), chain[i + 1]->GetId(), port, port);
  }
  std::sort(links.begin(), links.end());
  return links;
}

class EffectsUnitTest : public testing::AudioNodeFixture {
 protected:
  EffectsUnitTest() {
    data::DataGroup* strip = AddToTree(Make("channelStrip"));
    unit = static_cast<EffectsUnit*>(strip->AddChild(Make("effectsUnit")));
    passThrough = unit->AddChild(Make("passThrough"));
  }

  testing::Answer SetSlots(const std::string& count) {
    return Send(Endpoint(*unit), "SetNumEffectSlots", R"({"num_effect_slots":)" + count + "}");
  }

  // passThrough, every slot in order, then the unit's output.
  std::vector<const data::DataGroup*> Chain() const {
    std::vector<const data::DataGroup*> chain = {passThrough};
    for (const data::DataGroup* slot : unit->GetChildren("effectSlot")) chain.push_back(slot);
    chain.push_back(unit);
    return chain;
  }

  EffectsUnit* unit = nullptr;
  data::DataGroup* passThrough = nullptr;
};

TEST_F(EffectsUnitTest, SetNumEffectSlotsGrowsAndShrinksTheStereoChain) {
  EXPECT_EQ(AudioLinks(*unit), std::vector<Link>{});
  for (const auto& [count, slots] :
       std::vector<std::pair<std::string, std::size_t>>{{"3", 3}, {"1", 1}, {"0", 0}, {"2", 2}}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(SetSlots(count), testing::kSuccess);
    ASSERT_EQ(unit->GetChildren("effectSlot").size(), slots);
    // Without slots the unit's links are only passThrough to its output.
    EXPECT_EQ(AudioLinks(*unit), StereoChain(Chain()));
  }
  std::vector<data::DataGroup*> listed;
  for (EffectSlot* slot : EffectSlotChildren(*unit)) listed.push_back(slot);
  EXPECT_EQ(listed, unit->GetChildren("effectSlot"));
  std::vector<EffectsUnit*> units;
  for (EffectsUnit* each : EffectsUnitChildren(*unit->GetParent())) units.push_back(each);
  EXPECT_EQ(units, std::vector<EffectsUnit*>{unit});
}

TEST_F(EffectsUnitTest, ANewSlotHasItsPostEffectWiredAndAMacroDrivingEffectOn) {
  ASSERT_EQ(SetSlots("1"), testing::kSuccess);
  auto* slot = dynamic_cast<EffectSlot*>(unit->GetChild("effectSlot", 0));
  ASSERT_NE(slot, nullptr);
  const data::DataGroup* post = slot->GetChild("postEffect", 0);
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(slot->GetChild("preEffect", 0), nullptr);
  EXPECT_EQ(slot->GetChild("effect", 0), nullptr);
  std::vector<Link> expected = StereoChain({slot, post, slot});
  EXPECT_EQ(AudioLinks(*slot), expected);

  const data::DataGroup* macro = slot->GetChild("booleanMacro", 0);
  ASSERT_NE(macro, nullptr);
  const std::vector<data::DataGroup*> rules = macro->GetChildren("rule");
  ASSERT_EQ(rules.size(), 2u);
  for (const data::DataGroup* child : rules) {
    const auto& rule = static_cast<const audio::model::Rule&>(*child);
    EXPECT_EQ(rule.Inputs().Get(), std::vector<std::string>{"Value"});
    EXPECT_EQ(rule.Output().Get(), "EffectOn");
    const data::DataGroup* passthrough = rule.GetChild("passthrough", 0);
    ASSERT_NE(passthrough, nullptr);
    EXPECT_STREQ(passthrough->GetDescription(), "passthrough");
  }
}

TEST_F(EffectsUnitTest, SetNumEffectSlotsRefusesCountsOutsideZeroToSixteen) {
  ASSERT_EQ(SetSlots("2"), testing::kSuccess);
  const testing::Answer refused{"INVALID_COMMAND", "Missing or invalid 'num_effect_slots'"};
  for (const std::string count : {"-1", "\"3\"", "17", "2.5"}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(SetSlots(count), refused);
    EXPECT_EQ(unit->GetChildren("effectSlot").size(), 2u);
  }
  EXPECT_EQ(Send(Endpoint(*unit), "SetNumEffectSlots"), refused);
  EXPECT_EQ(SetSlots("16"), testing::kSuccess);
  EXPECT_EQ(unit->GetChildren("effectSlot").size(), 16u);
  EXPECT_EQ(AudioLinks(*unit), StereoChain(Chain()));
}

TEST_F(EffectsUnitTest, BeatsCommandsStepTheMultiplierWithinItsRange) {
  struct Case {
    std::int32_t start;
    const char* command;
    std::int32_t expected;
  };
  for (const Case& test : {Case{7, "IncrementBeats", 8}, Case{11, "IncrementBeats", 11}, Case{7, "DecrementBeats", 6},
                           Case{0, "DecrementBeats", 0}}) {
    SCOPED_TRACE(std::string(test.command) + " from " + std::to_string(test.start));
    unit->BeatsMultiplier().Set(test.start, nullptr);
    EXPECT_EQ(Send(Endpoint(*unit), test.command), testing::kSuccess);
    EXPECT_EQ(unit->BeatsMultiplier().Get(), test.expected);
  }
}

TEST_F(EffectsUnitTest, LoadEffectToFirstAvailableSlotHandsThePathToListeners) {
  std::vector<std::string> paths;
  const auto handle = unit->LoadEffectToFirstAvailableSlotCallbacks.Add(
      [&paths](const std::string& path) { paths.push_back(path); }, nullptr);
  EXPECT_EQ(
      Send(Endpoint(*unit), "LoadEffectToFirstAvailableSlot", R"({"effect_path":":/effects/Delay.velmor-effect"})"),
      testing::kSuccess);
  EXPECT_EQ(Send(Endpoint(*unit), "LoadEffectToFirstAvailableSlot", R"({"effect_path":3})"),
            (testing::Answer{"INVALID_COMMAND", "Missing or invalid 'effect_path'"}));
  EXPECT_EQ(paths, std::vector<std::string>{":/effects/Delay.velmor-effect"});
}

}  // namespace
}  // namespace velmor::tidewheel::model
