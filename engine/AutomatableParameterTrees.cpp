#include "engine/AutomatableParameterTrees.h"

#include <string>
#include <utility>
#include <vector>

namespace velmor::tidewheel::engine::parameter_trees {
namespace {

using Values = std::vector<std::string>;
using Children = std::vector<ParameterPathTree>;

const ParameterPathTree kTrim("trim", Values{"Gain"});
const ParameterPathTree kThreeBandEq("threeBandEQ", Values{"HighGain", "MidGain", "LowGain"});
const ParameterPathTree kComboFilter("comboFilter", Values{"Value"});
const ParameterPathTree kPan("pan", Values{"Position"});
const ParameterPathTree kLevel("level", Values{"Gain"});
const ParameterPathTree kMuteSolo("muteSolo", Values{"Muted"});

// The sample playback nodes of pads 0 to 15 are automatable; the one at position 16 is not.
constexpr std::int32_t kUnautomatedSamplePlaybackIndex = 16;

ParameterPathTree SamplePlaybackControlNodeTree() {
  ParameterPathTree tree("samplePlaybackControlNode", Values{"PitchSemitoneOffset", "TimeStretchMultiplier"});
  tree.excludedIndices = {kUnautomatedSamplePlaybackIndex};
  return tree;
}

}  // namespace

const ParameterPathTree PluginTree("plugin", Values{});
const ParameterPathTree EffectsUnitTree(
    "effectsUnit",
    Children{ParameterPathTree("effectSlot",
                               Children{ParameterPathTree("booleanMacro", Values{"Value"}),
                                        ParameterPathTree("effect", Children{ParameterPathTree("effectMacro", Values{"Value"}),
                                                                             PluginTree})})});
const ParameterPathTree ChannelStripTree("channelStrip",
                                         Children{kTrim, kThreeBandEq, kComboFilter, kPan, EffectsUnitTree, kLevel, kMuteSolo});
const ParameterPathTree ChannelStripTreeWithoutMuteSolo("channelStrip",
                                                        Children{kTrim, kThreeBandEq, kComboFilter, kPan, EffectsUnitTree, kLevel});

const ParameterPathTree MasterChannelTree("masterChannel", Children{ChannelStripTreeWithoutMuteSolo});
const ParameterPathTree SceneTrackChannelTree("sceneTrackChannel", Children{ChannelStripTree});
const ParameterPathTree AudioTrackChannelTree("audioTrackChannel", Children{ChannelStripTree});
const ParameterPathTree DeckParameterTree(
    "deckChannel",
    Children{ChannelStripTree,
             ParameterPathTree("sourceDeck", Children{ParameterPathTree("sourceDeckPlaybackControlNode",
                                                                        Values{"CurrentBPM", "PitchSemitoneOffset",
                                                                               "PitchCentOffset"})}),
             ParameterPathTree("pluginDeck", Children{PluginTree})});
const ParameterPathTree PadParameterTree(
    "deckChannel",
    Children{ParameterPathTree("drumsDeck",
                               Children{ChannelStripTree,
                                        ParameterPathTree("drumsPlaybackControlNode",
                                                          Children{ParameterPathTree("drumsPlaybackControlNodeCue",
                                                                                     Values{"PitchSemitoneOffset",
                                                                                            "PlaybackSpeed"})})}),
             ParameterPathTree("sourceDeck", Children{ChannelStripTreeWithoutMuteSolo, SamplePlaybackControlNodeTree()})});

}  // namespace velmor::tidewheel::engine::parameter_trees
