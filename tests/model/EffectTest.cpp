#include <gtest/gtest.h>

#include "AudioNodeTestSupport.h"
#include "model/CompressorNode.h"
#include "model/Effect.h"
#include "model/EffectsUnit.h"
#include "model/MacroNodes.h"
#include "model/Navigation.h"

namespace velmor::tidewheel::model {
namespace {

using testing::kBoth;
using testing::kNeither;
using testing::kTransient;
using testing::NodeGroupRows;
using testing::NodeRows;
using testing::Num;
using testing::Row;

const testing::Answer kNoSidechain{"INVALID_COMMAND",
                                   "Failed to create sidechain connections with given 'source_id' parameter"};

class EffectTest : public testing::AudioNodeFixture {
 protected:
  // A channel strip whose effects unit has one slot holding a delay effect with a macro, two
  // parameters and a compressor.
  EffectTest() {
    strip = AddToTree(Make("channelStrip"));
    auto* unit = static_cast<EffectsUnit*>(strip->AddChild(Make("effectsUnit")));
    unit->SetEffectSlotCount(1);
    effect = static_cast<Effect*>(unit->GetChild("effectSlot", 0)->AddChild(Make("effect")));
    const data::CallerID setup;
    effect->Name().Set("Delay", &setup);
    effect->Type().Set("delayEffects", &setup);
    effect->Parameters().Set({"delayEffects.Mix", "delayEffects.Feedback", "delayEffects.Filter"}, &setup);
    effect->LinkedParameters().Set({0, 0}, &setup);
    macro = effect->AddChild(Make("effectMacro"));
    delay = effect->AddChild(Make("delayEffects"));
    compressor = static_cast<CompressorNode*>(effect->AddChild(Make("compressor")));
  }

  // The event connections of the effect as (from, to, from port, to port).
  std::vector<std::tuple<std::int32_t, std::int32_t, int, int>> EventLinks() const {
    std::vector<std::tuple<std::int32_t, std::int32_t, int, int>> links;
    for (data::DataGroup* child : effect->GetChildren("connection")) {
      auto& connection = static_cast<audio::model::Connection&>(*child);
      if (connection.Type().Get() != audio::model::ConnectionType::Event) continue;
      links.emplace_back(connection.From().Get(), connection.To().Get(), connection.FromPort().Get(),
                         connection.ToPort().Get());
    }
    return links;
  }

  // The audio graph's connections into the compressor as (from, from port, to port).
  std::vector<std::tuple<std::int32_t, int, int>> SidechainLinks() const {
    std::vector<std::tuple<std::int32_t, int, int>> links;
    for (data::DataGroup* child : graph->GetChildren("connection")) {
      auto& connection = static_cast<audio::model::Connection&>(*child);
      if (connection.To().Get() != data::Id(compressor->GetId())) continue;
      EXPECT_EQ(connection.Type().Get(), audio::model::ConnectionType::Audio);
      links.emplace_back(connection.From().Get(), connection.FromPort().Get(), connection.ToPort().Get());
    }
    return links;
  }

  testing::Answer Link(const char* command, const std::string& parameters) {
    return Send(Endpoint(*effect), command, parameters);
  }

  testing::Answer Sidechain(const std::string& parameters) {
    return Send(Endpoint(*compressor), "SetSidechainInput", parameters);
  }

  data::DataGroup* strip = nullptr;
  Effect* effect = nullptr;
  data::DataGroup* macro = nullptr;
  data::DataGroup* delay = nullptr;
  CompressorNode* compressor = nullptr;
};

TEST_F(EffectTest, UnitSlotEffectAndCompressorDeclareTheirValueTables) {
  const std::vector<std::pair<std::string, std::vector<testing::FlaggedValueSpec>>> tables = {
      {"effectsUnit",
       NodeGroupRows({Row("BeatsMultiplier", "7", kNeither, "The index of the current beats multiplier value")})},
      {"effectSlot",
       NodeGroupRows(
           {Row("SelectedEffectIndex", "0", kBoth,
                "The index of the currently selected effect, indexing the leaf nodes of the effects category map."),
            Row("FailedToLoad", "0", kBoth, "Indicates whether the effect has failed to load"),
            Row("IsSelecting", "0", kBoth, "Whether we are currently 'selecting' and effect"),
            Row("EffectPath", "", kTransient, "The effect path"),
            Row("MacroValue", Num(0), kTransient, "The value the macro knob is currently set to"),
            Row("SetMacroValueOnLoad", "0", kTransient,
                "Whether the MacroValue should be applied to an effect on load"),
            Row("EffectMode", "0", kTransient,
                "The mode the effect is in in terms of processing (i.e. pre/no/tail process)")})},
      {"effect",
       NodeGroupRows({Row("Name", "None", kNeither, "The name of the currently loaded effect"),
                      Row("Type", "", kNeither, "The type of the currently loaded effect"),
                      Row("HasSidechain", "0", kNeither, "Whether the loaded effect has a sidechain input"),
                      Row("Parameters", "", kNeither,
                          "The available parameters for the current effect (formatted as EffectType.EffectParameter)"),
                      Row("LinkedParameters", "", kNeither,
                          "A list describing which parameters are linked/unlinked to the macro")})},
      {"compressor",
       NodeRows(
           {Row("EnableSidechain", "0", kNeither, "Enable or disable the sidechain input."),
            Row("EnableMakeupGain", "1", kNeither, "Enable or disable the automatic make-up gain."),
            Row("Attack", Num(0.01), kNeither,
                "The attack of the compressor, how long it takes before compression starts after triggering."),
            Row("Release", Num(1), kNeither,
                "The release of the compressor, how long it takes before compression stops after ending."),
            Row("Threshold", Num(0), kNeither,
                "The threshold of the compressor which determines the dB level we compress audio above."),
            Row("Ratio", Num(2), kNeither,
                "The ratio of the compressor, which determines the ratio at which we decrease the gain of the "
                "compressed audio."),
            Row("Knee", Num(0), kNeither,
                "The knee of the compressor, which determines how 'hard' the compression cutoff is applied around the "
                "threshold (in dB)."),
            Row("OutputGain", Num(0), kNeither, "The amount of makeup gain we apply to the compressed audio (in dB)."),
            Row("InputLevel", Num(0), kBoth, "The current input level."),
            Row("OutputLevel", Num(0), kBoth, "The current output level."),
            Row("GainReductionLevel", Num(0), kBoth, "The current amount of gain reduction being applied."),
            Row("SidechainEndpoint", "-1", kBoth, "The endpoint of the sidechain input."),
            Row("PendingSidechainEndpoint", "", kBoth,
                "The sidechain endpoint to add from. Will be set in the process of loading of an effect and empty at "
                "all other times.")})},
  };
  for (const auto& [key, rows] : tables) {
    SCOPED_TRACE(key);
    const auto group = Make(key);
    ASSERT_NE(group, nullptr);
    testing::ExpectValues(*group, rows);
  }
  const auto* attack = data::GetTypedValue<double>(*compressor, "Attack")->GetRange();
  EXPECT_EQ(attack->min, 0.01);
  EXPECT_EQ(attack->origin, 2.0);
  EXPECT_EQ(attack->kind, data::ControlRange<double>::Logarithmic);
  EXPECT_EQ(GetEffect(*effect->GetParent()), effect);
  EXPECT_EQ(GetCompressor(*effect), compressor);
}

TEST_F(EffectTest, LinkingAParameterConnectsTheMacroPortToTheMainNodeOnce) {
  using EventLink = std::tuple<std::int32_t, std::int32_t, int, int>;
  ASSERT_EQ(Link("LinkParameter", R"({"name":"delayEffects.Feedback"})"), testing::kSuccess);
  EXPECT_EQ(effect->LinkedParameters().Get(), (std::vector<int>{0, 1}));
  const std::vector<EventLink> linked = {{macro->GetId(), delay->GetId(), 1, 0}};
  EXPECT_EQ(EventLinks(), linked);

  ASSERT_EQ(Link("LinkParameter", R"({"name":"delayEffects.Feedback"})"), testing::kSuccess);
  EXPECT_EQ(EventLinks(), linked);

  ASSERT_EQ(Link("UnlinkParameter", R"({"name":"delayEffects.Feedback"})"), testing::kSuccess);
  EXPECT_EQ(effect->LinkedParameters().Get(), (std::vector<int>{0, 0}));
  EXPECT_EQ(EventLinks(), std::vector<EventLink>{});

  // The third parameter has no entry in the list of links: logged, nothing changes.
  ASSERT_EQ(Link("LinkParameter", R"({"name":"delayEffects.Filter"})"), testing::kSuccess);
  EXPECT_EQ(effect->LinkedParameters().Get(), (std::vector<int>{0, 0}));
  EXPECT_EQ(EventLinks(), std::vector<EventLink>{});
}

TEST_F(EffectTest, LinkCommandsRefuseAMissingOrUnknownName) {
  for (const char* command : {"LinkParameter", "UnlinkParameter"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Link(command, "{}"), (testing::Answer{"INVALID_COMMAND", "'name' parameter not supplied"}));
    EXPECT_EQ(Link(command, R"({"name":"delayEffects.Depth"})"),
              (testing::Answer{"INVALID_COMMAND", "Parameter 'delayEffects.Depth' does not exist"}));
  }
  EXPECT_EQ(effect->LinkedParameters().Get(), (std::vector<int>{0, 0}));
}

TEST_F(EffectTest, BeatsCommandsStepTheMainNodesBeatsWithinItsRange) {
  struct Case {
    const char* name;
    std::int32_t start;
    const char* command;
    std::int32_t expected;
  };
  auto* beats = data::GetTypedValue<std::int32_t>(*delay, "Beats");
  for (const Case& test : {Case{"Delay", 7, "IncrementBeats", 8}, Case{"Delay", 0, "DecrementBeats", 0},
                           Case{"Delay", 13, "IncrementBeats", 13}, Case{"None", 7, "IncrementBeats", 7}}) {
    SCOPED_TRACE(std::string(test.name) + " " + test.command + " from " + std::to_string(test.start));
    effect->Name().Set(test.name, nullptr);
    beats->Set(test.start, nullptr);
    EXPECT_EQ(Send(Endpoint(*effect), test.command), testing::kSuccess);
    EXPECT_EQ(beats->Get(), test.expected);
  }
}

TEST_F(EffectTest, SetSidechainInputGivesTheCompressorTwoConnectionsFromTheSource) {
  using SidechainLink = std::tuple<std::int32_t, int, int>;
  data::DataGroup* first = AddToTree(Make("channelStrip"));
  data::DataGroup* second = AddToTree(Make("channelStrip"));
  // The slot's on switch is the slot's business, not the connection's.
  auto* onSwitch = GetBooleanMacro(*effect->GetParent());
  onSwitch->Value().Set(true, nullptr);

  ASSERT_EQ(Sidechain(R"({"source_id":)" + std::to_string(first->GetId()) + "}"), testing::kSuccess);
  EXPECT_EQ(SidechainLinks(), (std::vector<SidechainLink>{{first->GetId(), 0, 2}, {first->GetId(), 1, 3}}));
  EXPECT_EQ(compressor->SidechainEndpoint().Get(), data::Id(first->GetId()));

  ASSERT_EQ(Sidechain(R"({"source_id":)" + std::to_string(second->GetId()) + "}"), testing::kSuccess);
  EXPECT_EQ(SidechainLinks(), (std::vector<SidechainLink>{{second->GetId(), 0, 2}, {second->GetId(), 1, 3}}));

  ASSERT_EQ(Sidechain(R"({"source_id":-1})"), testing::kSuccess);
  EXPECT_EQ(SidechainLinks(), std::vector<SidechainLink>{});
  EXPECT_EQ(compressor->SidechainEndpoint().Get(), data::Id());
  EXPECT_TRUE(onSwitch->Value().Get());
}

TEST_F(EffectTest, SetSidechainInputRefusesSourcesOutsideTheAudioGraph) {
  data::DataGroup* source = AddToTree(Make("channelStrip"));
  ASSERT_EQ(Sidechain(R"({"source_id":)" + std::to_string(source->GetId()) + "}"), testing::kSuccess);
  const data::Id project = graph->GetParent()->GetId();
  const data::Id value = graph->GetValues().front()->GetId();
  for (const std::string& sent : {std::string("2000000000"), std::to_string(value), std::to_string(project)}) {
    SCOPED_TRACE(sent);
    EXPECT_EQ(Sidechain(R"({"source_id":)" + sent + "}"), kNoSidechain);
    EXPECT_EQ(SidechainLinks().size(), 2u);
    EXPECT_EQ(compressor->SidechainEndpoint().Get(), data::Id(source->GetId()));
  }
  EXPECT_EQ(Sidechain("{}"), (testing::Answer{"INVALID_COMMAND", "'source_id' parameter not supplied"}));

  CompressorNode outside;
  EXPECT_FALSE(outside.ConnectSidechain(data::Id(source->GetId()), nullptr));
}

}  // namespace
}  // namespace velmor::tidewheel::model
