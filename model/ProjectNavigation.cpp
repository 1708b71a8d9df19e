#include "model/ProjectNavigation.h"

#include "model/Arrangement.h"
#include "model/DeckNodes.h"
#include "model/EffectSlot.h"
#include "model/Mixer.h"
#include "model/Pattern.h"
#include "model/PluginNode.h"
#include "model/Track.h"

namespace velmor::tidewheel::model {

Pattern* GetPattern(const data::DataGroup& scene, int index) { return scene.GetTypedChild<Pattern>("pattern", index); }

Track* GetTrack(const data::DataGroup& arrangement, int index) {
  return arrangement.GetTypedChild<Track>("track", index);
}

EffectSlot* GetEffectSlot(const data::DataGroup& effectsUnit, int index) {
  return effectsUnit.GetTypedChild<EffectSlot>("effectSlot", index);
}

Mixer* GetMixer(const data::DataGroup& project) { return project.GetTypedChild<Mixer>("mixer", 0); }

AudioDeckColorCollection* GetAudioDeckColorCollection(const data::DataGroup& project) {
  return project.GetTypedChild<AudioDeckColorCollection>("audioDeckColorCollection", 0);
}

Arrangement* GetArrangement(const data::DataGroup& project) {
  return project.GetTypedChild<Arrangement>("arrangement", 0);
}

PluginInstance* GetPluginInstance(const data::DataGroup& pluginNode) {
  return pluginNode.GetTypedChild<PluginInstance>("pluginInstance", 0);
}

int GetTrackCount(const data::DataGroup& arrangement) { return static_cast<int>(arrangement.GetChildCount("track")); }

int GetPluginParameterCount(const data::DataGroup& parameters) {
  return static_cast<int>(parameters.GetChildCount("pluginParameter"));
}

}  // namespace velmor::tidewheel::model
