#pragma once

#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

class Arrangement;
class AudioDeckColorCollection;
class EffectSlot;
class Mixer;
class Pattern;
class PluginInstance;
class Track;

// Typed accessors for the groups a project file names: each returns the child of that key (at
// the index, counting from 0, where one is given) as its model class, or null when there is
// none or it is of another class. They never create, log or throw.

Pattern* GetPattern(const data::DataGroup& scene, int index);
Track* GetTrack(const data::DataGroup& arrangement, int index);
EffectSlot* GetEffectSlot(const data::DataGroup& effectsUnit, int index);
Mixer* GetMixer(const data::DataGroup& project);
AudioDeckColorCollection* GetAudioDeckColorCollection(const data::DataGroup& project);
Arrangement* GetArrangement(const data::DataGroup& project);
PluginInstance* GetPluginInstance(const data::DataGroup& pluginNode);

// The number of "track" children of the group, and of "pluginParameter" children of a plug-in
// parameter list; 0 when there are none.
int GetTrackCount(const data::DataGroup& arrangement);
int GetPluginParameterCount(const data::DataGroup& parameters);

}  // namespace velmor::tidewheel::model
