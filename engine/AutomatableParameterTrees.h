#pragma once

#include "engine/ParameterPathTree.h"

namespace velmor::tidewheel::engine::parameter_trees {

// The trees that say which values of a channel are automatable: each master, scene-track and
// audio-track channel reads the tree whose root name is the channel group's name into its
// "AutomatableParameters"; each deck channel reads DeckParameterTree into its "Parameters" and
// PadParameterTree into its "PadParameters". Built before main and never changed; a reader
// takes its own copy.

// Marks where a hosted plug-in's groups lie, so that a reader descends to them.
extern const ParameterPathTree PluginTree;
// An effects unit's slots: each slot's on/off macro, effect macro and plug-in.
extern const ParameterPathTree EffectsUnitTree;
extern const ParameterPathTree ChannelStripTree;
extern const ParameterPathTree ChannelStripTreeWithoutMuteSolo;

extern const ParameterPathTree MasterChannelTree;
extern const ParameterPathTree SceneTrackChannelTree;
extern const ParameterPathTree AudioTrackChannelTree;
extern const ParameterPathTree DeckParameterTree;
extern const ParameterPathTree PadParameterTree;

}  // namespace velmor::tidewheel::engine::parameter_trees
