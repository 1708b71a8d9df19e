#include "model/Navigation.h"

#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/CompressorNode.h"
#include "velmor/data/Connection.h"
#include "model/CurveSequence.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/KeyFrame.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Recording.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "model/TrackChannel.h"
#include "velmor/data/DataRegistry.h"

namespace velmor::tidewheel::model {
namespace {

template <typename Sequence>
std::unique_ptr<Sequence> CopyTyped(Sequence& sequence, data::DataGroupFactory& factory) {
  std::unique_ptr<data::DataGroup> copy = data::DataGroup::DeepCopy(sequence, factory);
  if (dynamic_cast<Sequence*>(copy.get()) == nullptr) return nullptr;
  return std::unique_ptr<Sequence>(static_cast<Sequence*>(copy.release()));
}

}  // namespace

ScenePlayer* GetScenePlayer(const data::DataGroup& group) { return group.GetTypedChild<ScenePlayer>("scenePlayer", 0); }

Scene* GetScene(const data::DataGroup& group, int index) { return group.GetTypedChild<Scene>("scene", index); }

SequenceBinding* GetSequenceBinding(const data::DataGroup& group, int index) {
  return group.GetTypedChild<SequenceBinding>("sequenceBinding", index);
}

ChildRange<SequenceBinding> SequenceBindingChildren(const data::DataGroup& group) {
  return Children<SequenceBinding>(group, "sequenceBinding");
}

std::vector<SequenceBinding*> GetSequenceBindings(const data::DataGroup& group) {
  return TypedChildren<SequenceBinding>(group, "sequenceBinding");
}

ChildRange<CurveSequence> CurveSequenceChildren(const data::DataGroup& group) {
  return Children<CurveSequence>(group, "curveSequence");
}

std::vector<CurveSequence*> GetCurveSequences(const data::DataGroup& group) {
  return TypedChildren<CurveSequence>(group, "curveSequence");
}

ChildRange<KeyFrame> KeyFrameChildren(const data::DataGroup& group) { return Children<KeyFrame>(group, "keyFrame"); }

Project* FindProjectAncestor(const data::Data& node) { return FindAncestor<Project>(node); }

Scene* FindSceneAncestor(const data::Data& node) { return FindAncestor<Scene>(node); }

std::unique_ptr<NoteSequence> CopyNoteSequence(NoteSequence& sequence, data::DataGroupFactory& factory) {
  return CopyTyped(sequence, factory);
}

std::unique_ptr<CurveSequence> CopyCurveSequence(CurveSequence& sequence, data::DataGroupFactory& factory) {
  return CopyTyped(sequence, factory);
}

std::unique_ptr<Scene> CopyScene(Scene& scene, data::DataGroupFactory& factory) { return CopyTyped(scene, factory); }

data::DataGroup* FindChildWithId(const data::DataGroup& group, data::Id id) {
  for (data::DataGroup* child : group.GetAllChildren()) {
    if (child->GetId() == id.value) return child;
  }
  return nullptr;
}

DeckChannel* GetDeckChannel(const data::DataGroup& group, int index) {
  return group.GetTypedChild<DeckChannel>("deckChannel", index);
}

DrumsDeck* GetDrumsDeck(const data::DataGroup& group) { return group.GetTypedChild<DrumsDeck>("drumsDeck", 0); }

InstrumentDeck* GetInstrumentDeck(const data::DataGroup& group) {
  return group.GetTypedChild<InstrumentDeck>("instrumentDeck", 0);
}

data::Data* FindRegistered(const data::DataRegistry* registry, data::Id id) {
  return registry != nullptr ? registry->Find(id) : nullptr;
}

PluginDeck* GetPluginDeck(const data::DataGroup& group) { return group.GetTypedChild<PluginDeck>("pluginDeck", 0); }

DrumsPlaybackControlNode* GetDrumsPlaybackControlNode(const data::DataGroup& group) {
  return group.GetTypedChild<DrumsPlaybackControlNode>("drumsPlaybackControlNode", 0);
}

SourceDeck* GetSourceDeck(const data::DataGroup& group, int index) {
  return group.GetTypedChild<SourceDeck>("sourceDeck", index);
}

SceneTrackChannel* GetSceneTrackChannel(const data::DataGroup& group) {
  return group.GetTypedChild<SceneTrackChannel>("sceneTrackChannel", 0);
}

MasterChannel* GetMasterChannel(const data::DataGroup& group) {
  return group.GetTypedChild<MasterChannel>("masterChannel", 0);
}

audio::model::AudioInput* GetAudioInput(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::AudioInput>("audioInput", 0);
}

ChannelStrip* GetChannelStrip(const data::DataGroup& group, int index) {
  return group.GetTypedChild<ChannelStrip>("channelStrip", index);
}

MuteSoloNode* GetMuteSolo(const data::DataGroup& group) { return group.GetTypedChild<MuteSoloNode>("muteSolo", 0); }

PluginNode* GetPlugin(const data::DataGroup& group) { return group.GetTypedChild<PluginNode>("plugin", 0); }

audio::model::SamplerNode* GetSampler(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::SamplerNode>("sampler", 0);
}

audio::model::Sample* GetSample(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::Sample>("sample", 0);
}

audio::model::SourceDeckPlaybackControlNode* GetSourceDeckPlaybackControlNode(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::SourceDeckPlaybackControlNode>("sourceDeckPlaybackControlNode", 0);
}

audio::model::SamplePlaybackControlNode* GetSamplePlaybackControlNode(const data::DataGroup& group, int index) {
  return group.GetTypedChild<audio::model::SamplePlaybackControlNode>("samplePlaybackControlNode", index);
}

audio::model::SampleSlot* GetSampleSlot(const data::DataGroup& group, int index) {
  return group.GetTypedChild<audio::model::SampleSlot>("sampleSlot", index);
}

audio::model::PanNode* GetPan(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::PanNode>("pan", 0);
}

audio::model::BooleanMacroNode* GetBooleanMacro(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::BooleanMacroNode>("booleanMacro", 0);
}

audio::model::EffectMacroNode* GetEffectMacro(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::EffectMacroNode>("effectMacro", 0);
}

audio::model::TrimNode* GetTrim(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::TrimNode>("trim", 0);
}

audio::model::ThreeBandEQNode* GetThreeBandEQ(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::ThreeBandEQNode>("threeBandEQ", 0);
}

audio::model::ComboFilterNode* GetComboFilter(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::ComboFilterNode>("comboFilter", 0);
}

audio::model::LevelNode* GetLevel(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::LevelNode>("level", 0);
}

ChildRange<audio::model::SampleSlot> SampleSlotChildren(const data::DataGroup& group) {
  return Children<audio::model::SampleSlot>(group, "sampleSlot");
}

ChildRange<SourceDeck> SourceDeckChildren(const data::DataGroup& group) {
  return Children<SourceDeck>(group, "sourceDeck");
}

ChildRange<AudioTrackChannel> AudioTrackChannelChildren(const data::DataGroup& group) {
  return Children<AudioTrackChannel>(group, "audioTrackChannel");
}

ChildRange<ChannelStrip> ChannelStripChildren(const data::DataGroup& group) {
  return Children<ChannelStrip>(group, "channelStrip");
}

std::vector<audio::model::SampleSlot*> GetSampleSlots(const data::DataGroup& group) {
  return TypedChildren<audio::model::SampleSlot>(group, "sampleSlot");
}

std::vector<SourceDeck*> GetSourceDecks(const data::DataGroup& group) {
  return TypedChildren<SourceDeck>(group, "sourceDeck");
}

std::vector<AudioTrackChannel*> GetAudioTrackChannels(const data::DataGroup& group) {
  return TypedChildren<AudioTrackChannel>(group, "audioTrackChannel");
}

std::vector<SourceDeck*> GetDeckChannelSourceDecks(const data::DataGroup& group) {
  return DeckChannelDecks<SourceDeck>(group);
}

std::vector<DrumsDeck*> GetDeckChannelDrumsDecks(const data::DataGroup& group) {
  return DeckChannelDecks<DrumsDeck>(group);
}

std::vector<InstrumentDeck*> GetDeckChannelInstrumentDecks(const data::DataGroup& group) {
  return DeckChannelDecks<InstrumentDeck>(group);
}

DeckChannel* FindDeckChannelAncestor(const data::Data& node) { return FindAncestor<DeckChannel>(node); }

audio::model::Node* FindNodeAncestor(const data::Data& node) { return FindAncestor<audio::model::Node>(node); }

AudioGraph* FindAudioGraphAncestor(const data::Data& node) { return FindAncestor<AudioGraph>(node); }

audio::model::Node* FindValueNode(const data::Data& value) {
  data::DataGroup* group = value.GetParent();
  if (group == nullptr) return nullptr;
  if (auto* node = dynamic_cast<audio::model::Node*>(group)) return node;
  return FindNodeAncestor(*group);
}

ChildRange<EffectsUnit> EffectsUnitChildren(const data::DataGroup& group) {
  return Children<EffectsUnit>(group, "effectsUnit");
}

ChildRange<EffectSlot> EffectSlotChildren(const data::DataGroup& group) {
  return Children<EffectSlot>(group, "effectSlot");
}

Effect* GetEffect(const data::DataGroup& group) { return group.GetTypedChild<Effect>("effect", 0); }

CompressorNode* GetCompressor(const data::DataGroup& group) {
  return group.GetTypedChild<CompressorNode>("compressor", 0);
}

EffectsUnit* GetEffectsUnit(const data::DataGroup& group, int index) {
  return group.GetTypedChild<EffectsUnit>("effectsUnit", index);
}

std::vector<EffectSlot*> GetEffectSlots(const data::DataGroup& group) {
  return TypedChildren<EffectSlot>(group, "effectSlot");
}

std::vector<ChannelStrip*> GetChannelStrips(const data::DataGroup& group) {
  return TypedChildren<ChannelStrip>(group, "channelStrip");
}

std::vector<DrumsPlaybackControlNodeCue*> GetDrumsPlaybackControlNodeCues(const data::DataGroup& group) {
  return TypedChildren<DrumsPlaybackControlNodeCue>(group, "drumsPlaybackControlNodeCue");
}

std::vector<audio::model::SamplePlaybackControlNode*> GetSamplePlaybackControlNodes(const data::DataGroup& group) {
  return TypedChildren<audio::model::SamplePlaybackControlNode>(group, "samplePlaybackControlNode");
}

audio::model::PreEffectNode* GetPreEffect(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::PreEffectNode>("preEffect", 0);
}

audio::model::PostEffectNode* GetPostEffect(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::PostEffectNode>("postEffect", 0);
}

ChildRange<audio::model::Connection> ConnectionChildren(const data::DataGroup& group) {
  return Children<audio::model::Connection>(group, "connection");
}

SourceDeck* FindSourceDeckAncestor(const data::Data& node) { return FindAncestor<SourceDeck>(node); }

DrumsDeck* FindDrumsDeckAncestor(const data::Data& node) { return FindAncestor<DrumsDeck>(node); }

PluginDeck* FindPluginDeckAncestor(const data::Data& node) { return FindAncestor<PluginDeck>(node); }

InstrumentDeck* FindInstrumentDeckAncestor(const data::Data& node) { return FindAncestor<InstrumentDeck>(node); }
audio::model::PassThroughNode* GetPassThrough(const data::DataGroup& group) {
  return group.GetTypedChild<audio::model::PassThroughNode>("passThrough", 0);
}

std::size_t GetEffectSlotCount(const data::DataGroup& group) { return group.GetChildCount("effectSlot"); }

}  // namespace velmor::tidewheel::model
