#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/TypedChildren.h"
#include "velmor/data/Data.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
class DataRegistry;
}

namespace velmor::audio::model {
class AudioInput;
class BooleanMacroNode;
class ComboFilterNode;
class Connection;
class EffectMacroNode;
class LevelNode;
class Node;
class PanNode;
class PostEffectNode;
class PreEffectNode;
class PassThroughNode;
class Sample;
class SamplePlaybackControlNode;
class SamplerNode;
class SampleSlot;
class SourceDeckPlaybackControlNode;
class ThreeBandEQNode;
class TrimNode;
}  // namespace velmor::audio::model

namespace velmor::tidewheel::model {

class AudioGraph;
class AudioTrackChannel;
class ChannelStrip;
class CompressorNode;
class CurveSequence;
class DeckChannel;
class DrumsDeck;
class Effect;
class EffectSlot;
class EffectsUnit;
class InstrumentDeck;
class MasterChannel;
class MuteSoloNode;
class DrumsPlaybackControlNode;
class DrumsPlaybackControlNodeCue;
class PluginDeck;
class PluginNode;
class SceneTrackChannel;
class SourceDeck;
class KeyFrame;
class NoteSequence;
class Project;
class Scene;
class ScenePlayer;
class SequenceBinding;

// How the model finds its typed children and ancestors. Every function returns null or an
// empty result when nothing matches, never creates a child and never throws or logs; the
// accessors and ranges allocate nothing.

// The children of one key that are of class Child, in list order, as a view of the group's
// child store: invalid after any insertion or removal under the key. Children of another
// class under the key (plain groups of a factory that lacks the class) are skipped.
template <typename Child>
class ChildRange {
 public:
  using Entry = data::DataGroup::ChildEntry;

  class Iterator {
   public:
    Iterator(const Entry* entry, const Entry* end) : entry_(entry), end_(end) { SkipOthers(); }
    Child* operator*() const { return static_cast<Child*>(entry_->child.get()); }
    // The child's global insertion order number.
    std::uint32_t Order() const { return entry_->order; }
    Iterator& operator++() {
      ++entry_;
      SkipOthers();
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.entry_ == b.entry_; }

   private:
    void SkipOthers() {
      while (entry_ != end_ && dynamic_cast<Child*>(entry_->child.get()) == nullptr) ++entry_;
    }
    const Entry* entry_;
    const Entry* end_;
  };

  explicit ChildRange(std::span<const Entry> entries)
      : first_(entries.empty() ? nullptr : entries.data()),
        last_(first_ == nullptr ? nullptr : first_ + entries.size()) {}

  Iterator begin() const { return Iterator(first_, last_); }
  Iterator end() const { return Iterator(last_, last_); }
  bool empty() const { return begin() == end(); }

 private:
  const Entry* first_;
  const Entry* last_;
};

template <typename Child>
ChildRange<Child> Children(const data::DataGroup& group, std::string_view key) {
  return ChildRange<Child>(group.GetChildEntries(key));
}

// The node registered under the id, or null (also without a registry).
data::Data* FindRegistered(const data::DataRegistry* registry, data::Id id);

// The node registered under the id when it is a T, else null.
template <typename T>
T* FindAs(const data::DataRegistry* registry, data::Id id) {
  return dynamic_cast<T*>(FindRegistered(registry, id));
}

// The nearest group above the node (never the node itself) that is an Ancestor, or null.
template <typename Ancestor>
Ancestor* FindAncestor(const data::Data& node) {
  for (data::DataGroup* group = node.GetParent(); group != nullptr; group = group->GetParent()) {
    if (auto* found = dynamic_cast<Ancestor*>(group)) return found;
  }
  return nullptr;
}

// The deck of each "deckChannel" child of the group, in order, when it is a Deck: a channel's
// deck is its first child under "drumsDeck", "instrumentDeck", "pluginDeck" or "sourceDeck",
// tried in that order. Channels without a deck and decks of another class are skipped.
template <typename Deck>
std::vector<Deck*> DeckChannelDecks(const data::DataGroup& group) {
  std::vector<Deck*> decks;
  for (const auto& channel : group.GetChildEntries("deckChannel")) {
    for (const char* key : {"drumsDeck", "instrumentDeck", "pluginDeck", "sourceDeck"}) {
      if (data::DataGroup* deck = channel.child->GetChild(key, 0)) {
        if (auto* typed = dynamic_cast<Deck*>(deck)) decks.push_back(typed);
        break;
      }
    }
  }
  return decks;
}

// Inserts the child at its insertion index (the end of its key's list, or a sorted group's
// place after the siblings that sort equal). The child, now owned by the group, or null when
// the group refused it (it is destroyed then).
template <typename Child>
Child* AppendChild(data::DataGroup& group, std::unique_ptr<Child> child) {
  return static_cast<Child*>(group.AddChild(std::move(child)));
}

// The members of the family for the project's groups.
ScenePlayer* GetScenePlayer(const data::DataGroup& group);
Scene* GetScene(const data::DataGroup& group, int index);
SequenceBinding* GetSequenceBinding(const data::DataGroup& group, int index);
ChildRange<SequenceBinding> SequenceBindingChildren(const data::DataGroup& group);
std::vector<SequenceBinding*> GetSequenceBindings(const data::DataGroup& group);
ChildRange<CurveSequence> CurveSequenceChildren(const data::DataGroup& group);
std::vector<CurveSequence*> GetCurveSequences(const data::DataGroup& group);
ChildRange<KeyFrame> KeyFrameChildren(const data::DataGroup& group);
Project* FindProjectAncestor(const data::Data& node);
Scene* FindSceneAncestor(const data::Data& node);

// A deep copy of the sequence (or scene) made by the factory: values and children under fresh
// identifiers, identifier values that pointed into the sequence pointing into the copy. Owned
// by the caller and inserted nowhere; null when the factory makes another class for the key.
std::unique_ptr<NoteSequence> CopyNoteSequence(NoteSequence& sequence, data::DataGroupFactory& factory);
std::unique_ptr<CurveSequence> CopyCurveSequence(CurveSequence& sequence, data::DataGroupFactory& factory);
std::unique_ptr<Scene> CopyScene(Scene& scene, data::DataGroupFactory& factory);
// The first child of the group, of any key, with that identifier; null when none has it.
data::DataGroup* FindChildWithId(const data::DataGroup& group, data::Id id);

// The members of the family for the audio graph, its channels, decks and nodes.
DeckChannel* GetDeckChannel(const data::DataGroup& group, int index);
DrumsDeck* GetDrumsDeck(const data::DataGroup& group);
InstrumentDeck* GetInstrumentDeck(const data::DataGroup& group);
PluginDeck* GetPluginDeck(const data::DataGroup& group);
DrumsPlaybackControlNode* GetDrumsPlaybackControlNode(const data::DataGroup& group);
SourceDeck* GetSourceDeck(const data::DataGroup& group, int index);
SceneTrackChannel* GetSceneTrackChannel(const data::DataGroup& group);
MasterChannel* GetMasterChannel(const data::DataGroup& group);
audio::model::AudioInput* GetAudioInput(const data::DataGroup& group);
ChannelStrip* GetChannelStrip(const data::DataGroup& group, int index);
MuteSoloNode* GetMuteSolo(const data::DataGroup& group);
PluginNode* GetPlugin(const data::DataGroup& group);
audio::model::SamplerNode* GetSampler(const data::DataGroup& group);
audio::model::Sample* GetSample(const data::DataGroup& group);
audio::model::SourceDeckPlaybackControlNode* GetSourceDeckPlaybackControlNode(const data::DataGroup& group);
audio::model::SamplePlaybackControlNode* GetSamplePlaybackControlNode(const data::DataGroup& group, int index);
audio::model::SampleSlot* GetSampleSlot(const data::DataGroup& group, int index);
audio::model::PanNode* GetPan(const data::DataGroup& group);
audio::model::BooleanMacroNode* GetBooleanMacro(const data::DataGroup& group);
audio::model::EffectMacroNode* GetEffectMacro(const data::DataGroup& group);
audio::model::TrimNode* GetTrim(const data::DataGroup& group);
audio::model::ThreeBandEQNode* GetThreeBandEQ(const data::DataGroup& group);
audio::model::ComboFilterNode* GetComboFilter(const data::DataGroup& group);
audio::model::LevelNode* GetLevel(const data::DataGroup& group);
ChildRange<audio::model::SampleSlot> SampleSlotChildren(const data::DataGroup& group);
ChildRange<SourceDeck> SourceDeckChildren(const data::DataGroup& group);
ChildRange<AudioTrackChannel> AudioTrackChannelChildren(const data::DataGroup& group);
ChildRange<ChannelStrip> ChannelStripChildren(const data::DataGroup& group);
std::vector<audio::model::SampleSlot*> GetSampleSlots(const data::DataGroup& group);
std::vector<SourceDeck*> GetSourceDecks(const data::DataGroup& group);
std::vector<AudioTrackChannel*> GetAudioTrackChannels(const data::DataGroup& group);
std::vector<SourceDeck*> GetDeckChannelSourceDecks(const data::DataGroup& group);
std::vector<DrumsDeck*> GetDeckChannelDrumsDecks(const data::DataGroup& group);
std::vector<InstrumentDeck*> GetDeckChannelInstrumentDecks(const data::DataGroup& group);
DeckChannel* FindDeckChannelAncestor(const data::Data& node);
audio::model::Node* FindNodeAncestor(const data::Data& node);
AudioGraph* FindAudioGraphAncestor(const data::Data& node);
// The node that owns a parameter value: the value's group when that is a node, else the
// nearest node above it; null for a value without a group or without a node above it.
audio::model::Node* FindValueNode(const data::Data& value);

// The effects units and effect slots of the group, in order.
ChildRange<EffectsUnit> EffectsUnitChildren(const data::DataGroup& group);
ChildRange<EffectSlot> EffectSlotChildren(const data::DataGroup& group);
// The effect of a slot and the compressor of an effect.
Effect* GetEffect(const data::DataGroup& group);
CompressorNode* GetCompressor(const data::DataGroup& group);
// The head of an effects unit's chain, and the number of slots in it.
audio::model::PassThroughNode* GetPassThrough(const data::DataGroup& group);
std::size_t GetEffectSlotCount(const data::DataGroup& group);

// The channel strips, effects units and effect slots as the deck-channel operations walk them.
EffectsUnit* GetEffectsUnit(const data::DataGroup& group, int index);
std::vector<EffectSlot*> GetEffectSlots(const data::DataGroup& group);
std::vector<ChannelStrip*> GetChannelStrips(const data::DataGroup& group);
std::vector<audio::model::SamplePlaybackControlNode*> GetSamplePlaybackControlNodes(const data::DataGroup& group);
std::vector<DrumsPlaybackControlNodeCue*> GetDrumsPlaybackControlNodeCues(const data::DataGroup& group);
audio::model::PreEffectNode* GetPreEffect(const data::DataGroup& group);
audio::model::PostEffectNode* GetPostEffect(const data::DataGroup& group);
ChildRange<audio::model::Connection> ConnectionChildren(const data::DataGroup& group);
SourceDeck* FindSourceDeckAncestor(const data::Data& node);
DrumsDeck* FindDrumsDeckAncestor(const data::Data& node);
PluginDeck* FindPluginDeckAncestor(const data::Data& node);
InstrumentDeck* FindInstrumentDeckAncestor(const data::Data& node);

}  // namespace velmor::tidewheel::model
