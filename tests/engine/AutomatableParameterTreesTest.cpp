#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AutomatableParameterTrees.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::engine {
namespace {

using data::DataGroup;
using data::Id;
using Ids = std::vector<Id>;

// "name[values]{excluded}(children)", so that a whole tree compares as one text.
std::string Dump(const ParameterPathTree& tree) {
  std::string text = tree.name;
  if (!tree.valueNames.empty()) {
    text += "[";
    for (const std::string& value : tree.valueNames) text += (text.back() == '[' ? "" : ",") + value;
    text += "]";
  }
  for (const std::int32_t index : tree.excludedIndices) text += "{" + std::to_string(index) + "}";
  if (!tree.children.empty()) {
    text += "(";
    for (const ParameterPathTree& child : tree.children) text += (text.back() == '(' ? "" : " ") + Dump(child);
    text += ")";
  }
  return text;
}

const std::string kEffects =
    "effectsUnit(effectSlot(booleanMacro[Value] effect(effectMacro[Value] plugin)))";
const std::string kStripBody =
    "trim[Gain] threeBandEQ[HighGain,MidGain,LowGain] comboFilter[Value] pan[Position] " + kEffects + " level[Gain]";
const std::string kStrip = "channelStrip(" + kStripBody + " muteSolo[Muted])";
const std::string kStripWithoutMuteSolo = "channelStrip(" + kStripBody + ")";

TEST(AutomatableParameterTreesTest, EveryTreeHasItsNodesInOrder) {
  const std::pair<const ParameterPathTree*, std::string> trees[] = {
      {&parameter_trees::PluginTree, "plugin"},
      {&parameter_trees::EffectsUnitTree, kEffects},
      {&parameter_trees::ChannelStripTree, kStrip},
      {&parameter_trees::ChannelStripTreeWithoutMuteSolo, kStripWithoutMuteSolo},
      {&parameter_trees::MasterChannelTree, "masterChannel(" + kStripWithoutMuteSolo + ")"},
      {&parameter_trees::SceneTrackChannelTree, "sceneTrackChannel(" + kStrip + ")"},
      {&parameter_trees::AudioTrackChannelTree, "audioTrackChannel(" + kStrip + ")"},
      {&parameter_trees::DeckParameterTree,
       "deckChannel(" + kStrip +
           " sourceDeck(sourceDeckPlaybackControlNode[CurrentBPM,PitchSemitoneOffset,PitchCentOffset])"
           " pluginDeck(plugin))"},
      {&parameter_trees::PadParameterTree,
       "deckChannel(drumsDeck(" + kStrip +
           " drumsPlaybackControlNode(drumsPlaybackControlNodeCue[PitchSemitoneOffset,PlaybackSpeed]))"
           " sourceDeck(" + kStripWithoutMuteSolo +
           " samplePlaybackControlNode[PitchSemitoneOffset,TimeStretchMultiplier]{16}))"},
  };
  for (const auto& [tree, expected] : trees) EXPECT_EQ(Dump(*tree), expected);
}

TEST(AutomatableParameterTreesTest, CopiesAreDeep) {
  ParameterPathTree copy = parameter_trees::PadParameterTree;
  copy.children[1].children[1].excludedIndices.clear();
  copy.children[0].children[0].children[0].valueNames.push_back("Other");
  EXPECT_EQ(parameter_trees::PadParameterTree.children[1].children[1].excludedIndices, std::set<std::int32_t>{16});
  EXPECT_EQ(parameter_trees::PadParameterTree.children[0].children[0].children[0].valueNames,
            std::vector<std::string>{"Gain"});
}

// A channel's groups built as the model names them, values in an order of their own.
class ParameterTreeReadingTest : public ::testing::Test {
 protected:
  static DataGroup& Add(DataGroup& parent, const std::string& key) {
    return *parent.AddChild(std::make_unique<DataGroup>(key, "test group", data::ALLOW_ANY_CHILDREN));
  }
  static Id Value(DataGroup& group, const std::string& name) {
    auto value = std::make_unique<data::DataValue<double>>(name, 0.0, "test value", false, false);
    const Id id = value->GetId();
    group.RegisterValue(std::move(value));
    return id;
  }
  static Ids Read(const ParameterPathTree& tree, const DataGroup& group) {
    Ids ids;
    CollectAutomatableParameterIds(tree, group, ids);
    return ids;
  }

  // trim, muteSolo, then an effects unit whose slot hosts a plug-in with a parameter value.
  struct Strip {
    Id gain, muted, slotOn, effectValue, pluginValue;
  };
  static Strip AddStrip(DataGroup& parent) {
    DataGroup& strip = Add(parent, "channelStrip");
    Strip ids{};
    ids.gain = Value(Add(strip, "trim"), "Gain");
    ids.muted = Value(Add(strip, "muteSolo"), "Muted");
    DataGroup& slot = Add(Add(strip, "effectsUnit"), "effectSlot");
    ids.slotOn = Value(Add(slot, "booleanMacro"), "Value");
    DataGroup& effect = Add(slot, "effect");
    ids.effectValue = Value(Add(effect, "effectMacro"), "Value");
    ids.pluginValue = Value(Add(Add(effect, "plugin"), "pluginInstance"), "Value");
    return ids;
  }

  DataGroup channel_{"deckChannel", "test channel", data::ALLOW_ANY_CHILDREN};
};

TEST_F(ParameterTreeReadingTest, DeckParametersFollowTheTreeNotTheGroups) {
  const Strip strip = AddStrip(channel_);
  DataGroup& sourceDeck = Add(channel_, "sourceDeck");
  DataGroup& node = Add(sourceDeck, "sourceDeckPlaybackControlNode");
  const Id cents = Value(node, "PitchCentOffset");
  const Id bpm = Value(node, "CurrentBPM");
  Value(node, "PlaybackSpeed");
  const Id semitones = Value(node, "PitchSemitoneOffset");
  Value(Add(Add(sourceDeck, "channelStrip"), "trim"), "Gain");
  Value(Add(Add(channel_, "drumsDeck"), "channelStrip"), "Gain");
  Value(Add(channel_, "instrumentDeck"), "Gain");
  // Names compare exactly, case included.
  DataGroup& channelStrip = *channel_.GetChild("channelStrip", 0);
  Value(Add(channelStrip, "ThreeBandEq"), "HighGain");
  Value(*channelStrip.GetChild("trim", 0), "gain");
  Value(Add(Add(channel_, "pluginDeck"), "plugin"), "Value");

  EXPECT_EQ(Read(parameter_trees::DeckParameterTree, channel_),
            (Ids{strip.gain, strip.muted, strip.slotOn, strip.effectValue, bpm, semitones, cents}));
}

TEST_F(ParameterTreeReadingTest, MutedBelongsToTrackChannelsButNotToTheMaster) {
  const Strip strip = AddStrip(channel_);
  EXPECT_EQ(Read(parameter_trees::MasterChannelTree, channel_), (Ids{strip.gain, strip.slotOn, strip.effectValue}));
  EXPECT_EQ(Read(parameter_trees::AudioTrackChannelTree, channel_),
            (Ids{strip.gain, strip.muted, strip.slotOn, strip.effectValue}));
}

TEST_F(ParameterTreeReadingTest, PadParametersSkipTheSeventeenthSampleNodeAndTheCuesMute) {
  DataGroup& sourceDeck = Add(channel_, "sourceDeck");
  const Strip cue = AddStrip(sourceDeck);
  Ids expected{cue.gain, cue.slotOn, cue.effectValue};
  std::vector<DataGroup*> nodes;
  for (int pad = 0; pad <= 16; ++pad) {
    nodes.push_back(&Add(sourceDeck, "samplePlaybackControlNode"));
    const Id semitones = Value(*nodes.back(), "PitchSemitoneOffset");
    const Id stretch = Value(*nodes.back(), "TimeStretchMultiplier");
    if (pad < 16) expected.insert(expected.end(), {semitones, stretch});
  }
  DataGroup& drumsDeck = Add(channel_, "drumsDeck");
  const Strip drum = AddStrip(drumsDeck);
  DataGroup& cueNode = Add(Add(drumsDeck, "drumsPlaybackControlNode"), "drumsPlaybackControlNodeCue");
  const Id drumSpeed = Value(cueNode, "PlaybackSpeed");
  expected.insert(expected.end(), {drum.gain, drum.muted, drum.slotOn, drum.effectValue, drumSpeed});

  EXPECT_EQ(Read(parameter_trees::PadParameterTree, channel_), expected);

  // A group inserted later is read on its own, with its place among its siblings.
  const ParameterPathTree& sourceNode = parameter_trees::PadParameterTree.children[1];
  Ids later;
  CollectAutomatableParameterIdsOfChild(sourceNode, *nodes[16], later);
  EXPECT_TRUE(later.empty());
  CollectAutomatableParameterIdsOfChild(sourceNode, *nodes[3], later);
  EXPECT_EQ(later, (Ids{nodes[3]->GetValue("PitchSemitoneOffset")->GetId(),
                        nodes[3]->GetValue("TimeStretchMultiplier")->GetId()}));
}

}  // namespace
}  // namespace velmor::tidewheel::engine
