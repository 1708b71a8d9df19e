#include "model/GroupTypes.h"

#include "model/Application.h"
#include "model/AssetListViewColumn.h"
#include "model/AudioDevice.h"
#include "model/ChokeGroup.h"
#include "model/CoreDataGroup.h"
#include "model/CurveSequence.h"
#include "model/Devices.h"
#include "model/KeyFrame.h"
#include "model/Library.h"
#include "model/Metadata.h"
#include "model/Mixer.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Onboarding.h"
#include "model/Pattern.h"
#include "model/PerformanceData.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SelectedDeck.h"
#include "model/SequenceBinding.h"
#include "model/Settings.h"
#include "velmor/data/Connection.h"
#include "velmor/data/DataGroupFactory.h"

namespace velmor::tidewheel::model {

// The keys in comments belong to the project, arrangement, deck and audio-node groups; each
// is registered here, at its place in the table, together with its group.
void RegisterGroupTypes(data::DataGroupFactory& factory) {
  factory.Register<Application>("application");
  // "arrangement"
  factory.Register<AssetListViewColumn>("assetListViewColumn");
  // "audioClipPlaybackParameters"
  factory.Register<AudioDevice>("audioDevice");
  // "audioGraph", "audioRecorder", "audioInput", "audioTrackChannel", "autoFader", "basicLimiter",
  // "biquadFilter", "booleanMacro", "brakeEffects", "braker", "cacheNode", "channelStrip"
  factory.Register<audio::model::ChokeGroup>("chokeGroup");
  // "clip", "audioDeckColorCollection", "comboFilter", "compressor"
  factory.Register<audio::model::Connection>("connection");
  // "crusher"
  factory.Register<CurveSequence>("curveSequence");
  factory.Register<data::CoreDataGroup>("core");
  // "deckChannel", "delayEffects", "delayLineNode", "delay"
  factory.Register<Devices>("devices");
  // "drumsDeck", "drumsPlaybackControlNode", "drumsPlaybackControlNodeCue", "echo", "effect",
  // "effectMacro", "effectSlot", "effectsUnit", "effectSwitch", "flanger", "gain", "graphIn", "out",
  // "instrumentDeck", "irConvolutionReverb", "isolatorEQ"
  factory.Register<KeyFrame>("keyFrame");
  // "levelMeter", "level"
  factory.Register<Library>("library");
  // "macro", "metronome", "sampleMetronome"
  factory.Register<Metadata>("metadata");
  // "masterChannel", "modDelayEffects", "modulatedFilter"
  factory.Register<MidiDevice>("midiDevice");
  factory.Register<Mixer>("mixer");
  // "muteSolo", "node", "nodeGroup"
  factory.Register<Note>("note");
  factory.Register<NoteSequence>("noteSequence");
  factory.Register<Onboarding>("onboarding");
  factory.Register<OnboardingSequenceStatus>("onboardingSequenceStatus");
  factory.Register<OnboardingUser>("onboardingUser");
  // "oscillator", "pan"
  factory.Register<Pattern>("pattern");
  // "passThrough"
  factory.Register<PerformanceData>("performance");
  // "phaser", "pluginDeck", "pluginInstance", "plugin", "pluginParameter", "pluginParameters",
  // "postEffect", "preEffect", "preview", "previewGain"
  factory.Register<Project>("project");
  // "range", "recorder", "recordingClip", "repeaterEffects", "reverb", "rule", "sample", "sourceDeck"
  factory.Register<SelectedDeck>("selectedDeck");
  // "sourceDeckPlaybackControlNode", "samplePlaybackControlNode", "sampler", "sampleSlot"
  factory.Register<Scene>("scene");
  factory.Register<ScenePlayer>("scenePlayer");
  // "sceneTrackChannel", "scrubbing"
  factory.Register<SequenceBinding>("sequenceBinding");
  factory.Register<Settings>("settings");
  // "audioDeckOutputConnections", "threeBandEQ", "track", "trim", "voice"
}

}  // namespace velmor::tidewheel::model
