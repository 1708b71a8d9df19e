#include "model/GroupTypes.h"

#include "model/Application.h"
#include "model/Arrangement.h"
#include "model/AssetListViewColumn.h"
#include "model/AudioClipPlaybackParameters.h"
#include "model/AudioDevice.h"
#include "model/AudioGraph.h"
#include "model/AudioNode.h"
#include "model/ChannelStrip.h"
#include "model/ChokeGroup.h"
#include "model/Clip.h"
#include "model/CompressorNode.h"
#include "model/CoreDataGroup.h"
#include "model/CurveSequence.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/Devices.h"
#include "model/Effect.h"
#include "model/EffectNodes.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/KeyFrame.h"
#include "model/Library.h"
#include "model/MacroNodes.h"
#include "model/Metadata.h"
#include "model/Metronome.h"
#include "model/Mixer.h"
#include "model/MixerNodes.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Onboarding.h"
#include "model/Pattern.h"
#include "model/PerformanceData.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Recording.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/ScrubbingNode.h"
#include "model/ScenePlayer.h"
#include "model/SelectedDeck.h"
#include "model/SequenceBinding.h"
#include "model/Settings.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "velmor/data/Connection.h"
#include "velmor/data/DataGroupFactory.h"

namespace velmor::tidewheel::model {

// The keys in comments belong to the project, arrangement, deck and audio-node groups; each
// is registered here, at its place in the table, together with its group.
void RegisterGroupTypes(data::DataGroupFactory& factory) {
  factory.Register<Application>("application");
  factory.Register<Arrangement>("arrangement");
  factory.Register<AssetListViewColumn>("assetListViewColumn");
  factory.Register<AudioClipPlaybackParameters>("audioClipPlaybackParameters");
  factory.Register<AudioDevice>("audioDevice");
  factory.Register<AudioGraph>("audioGraph");
  factory.Register<audio::model::AudioRecorder>("audioRecorder");
  factory.Register<audio::model::AudioInput>("audioInput");
  factory.Register<AudioTrackChannel>("audioTrackChannel");
  factory.Register<audio::model::AutoFaderNode>("autoFader");
  factory.Register<audio::model::BasicLimiterNode>("basicLimiter");
  factory.Register<audio::model::BiquadFilterNode>("biquadFilter");
  factory.Register<audio::model::BooleanMacroNode>("booleanMacro");
  factory.Register<audio::model::BrakeEffectsNode>("brakeEffects");
  factory.Register<audio::model::BrakerNode>("braker");
  factory.Register<audio::model::CacheNode>("cacheNode");
  factory.Register<ChannelStrip>("channelStrip");
  factory.Register<audio::model::ChokeGroup>("chokeGroup");
  factory.Register<Clip>("clip");
  factory.Register<AudioDeckColorCollection>("audioDeckColorCollection");
  factory.Register<audio::model::ComboFilterNode>("comboFilter");
  factory.Register<CompressorNode>("compressor");
  factory.Register<audio::model::Connection>("connection");
  factory.Register<audio::model::CrusherNode>("crusher");
  factory.Register<CurveSequence>("curveSequence");
  factory.Register<data::CoreDataGroup>("core");
  factory.Register<DeckChannel>("deckChannel");
  factory.Register<audio::model::DelayEffectsNode>("delayEffects");
  factory.Register<audio::model::DelayLineNode>("delayLineNode");
  factory.Register<audio::model::DelayNode>("delay");
  factory.Register<Devices>("devices");
  factory.Register<DrumsDeck>("drumsDeck");
  factory.Register<DrumsPlaybackControlNode>("drumsPlaybackControlNode");
  factory.Register<DrumsPlaybackControlNodeCue>("drumsPlaybackControlNodeCue");
  factory.Register<audio::model::EchoNode>("echo");
  factory.Register<Effect>("effect");
  factory.Register<audio::model::EffectMacroNode>("effectMacro");
  factory.Register<EffectSlot>("effectSlot");
  factory.Register<EffectsUnit>("effectsUnit");
  factory.Register<EffectSwitchNode>("effectSwitch");
  factory.Register<audio::model::FlangerNode>("flanger");
  factory.Register<audio::model::GainNode>("gain");
  factory.Register<audio::model::GraphInNode>("graphIn");
  factory.Register<audio::model::GraphOutNode>("out");
  factory.Register<InstrumentDeck>("instrumentDeck");
  factory.Register<audio::model::IRConvolutionReverbNode>("irConvolutionReverb");
  factory.Register<audio::model::IsolatorEQNode>("isolatorEQ");
  factory.Register<KeyFrame>("keyFrame");
  factory.Register<audio::model::LevelMeterNode>("levelMeter");
  factory.Register<audio::model::LevelNode>("level");
  factory.Register<Library>("library");
  factory.Register<audio::model::MacroNode>("macro");
  factory.Register<audio::model::Metronome>("metronome");
  factory.Register<audio::model::SampleMetronomeNode>("sampleMetronome");
  factory.Register<Metadata>("metadata");
  factory.Register<MasterChannel>("masterChannel");
  factory.Register<audio::model::ModDelayEffectsNode>("modDelayEffects");
  factory.Register<audio::model::ModulatedFilterNode>("modulatedFilter");
  factory.Register<MidiDevice>("midiDevice");
  factory.Register<Mixer>("mixer");
  factory.Register<MuteSoloNode>("muteSolo");
  factory.Register<audio::model::Node>("node");
  factory.Register<audio::model::NodeGroup>("nodeGroup");
  factory.Register<Note>("note");
  factory.Register<NoteSequence>("noteSequence");
  factory.Register<Onboarding>("onboarding");
  factory.Register<OnboardingSequenceStatus>("onboardingSequenceStatus");
  factory.Register<OnboardingUser>("onboardingUser");
  factory.Register<audio::model::OscillatorNode>("oscillator");
  factory.Register<audio::model::PanNode>("pan");
  factory.Register<Pattern>("pattern");
  factory.Register<audio::model::PassThroughNode>("passThrough");
  factory.Register<PerformanceData>("performance");
  factory.Register<audio::model::PhaserNode>("phaser");
  factory.Register<PluginDeck>("pluginDeck");
  factory.Register<PluginInstance>("pluginInstance");
  factory.Register<PluginNode>("plugin");
  factory.Register<PluginParameter>("pluginParameter");
  factory.Register<PluginParameters>("pluginParameters");
  factory.Register<audio::model::PostEffectNode>("postEffect");
  factory.Register<audio::model::PreEffectNode>("preEffect");
  factory.Register<Preview>("preview");
  factory.Register<PreviewGainNode>("previewGain");
  factory.Register<Project>("project");
  factory.Register<audio::model::Range>("range");
  factory.Register<audio::model::RecorderNode>("recorder");
  factory.Register<RecordingClip>("recordingClip");
  factory.Register<audio::model::RepeaterEffectsNode>("repeaterEffects");
  factory.Register<audio::model::ReverbNode>("reverb");
  factory.Register<audio::model::Rule>("rule");
  factory.Register<audio::model::Sample>("sample");
  factory.Register<SourceDeck>("sourceDeck");
  factory.Register<SelectedDeck>("selectedDeck");
  factory.Register<audio::model::SourceDeckPlaybackControlNode>("sourceDeckPlaybackControlNode");
  factory.Register<audio::model::SamplePlaybackControlNode>("samplePlaybackControlNode");
  factory.Register<audio::model::SamplerNode>("sampler");
  factory.Register<audio::model::SampleSlot>("sampleSlot");
  factory.Register<Scene>("scene");
  factory.Register<ScenePlayer>("scenePlayer");
  factory.Register<SceneTrackChannel>("sceneTrackChannel");
  factory.Register<ScrubbingNode>("scrubbing");
  factory.Register<SequenceBinding>("sequenceBinding");
  factory.Register<Settings>("settings");
  factory.Register<AudioDeckOutputConnections>("audioDeckOutputConnections");
  factory.Register<audio::model::ThreeBandEQNode>("threeBandEQ");
  factory.Register<Track>("track");
  factory.Register<audio::model::TrimNode>("trim");
  factory.Register<audio::model::Voice>("voice");
}

}  // namespace velmor::tidewheel::model
