#include "velmor/format/reader/ReaderAccessors.h"

#include <stdexcept>

#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/ProjectNavigation.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/UserFileException.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

constexpr const char* kMissingChild = "Failed to get child group";

template <typename T>
T& Require(T* child) {
  if (child == nullptr) ThrowReadError(kMissingChild, 1);
  return *child;
}

template <typename T>
T& RequireAt(T* child, int index) {
  if (child == nullptr) ThrowReadError(std::string(kMissingChild) + " at index " + std::to_string(index), 1);
  return *child;
}

}  // namespace

void ThrowReadError(const std::string& message, int code) {
  VELMOR_LOG_ERROR(Engine) << message;
  throw UserFileException(code);
}

std::unique_ptr<data::DataGroup> CreateGroup(const data::DataGroup& parent, const std::string& key) {
  data::DataGroupFactory* factory = parent.GetFactory();
  std::unique_ptr<data::DataGroup> group = factory == nullptr ? nullptr : factory->Create(key);
  if (group == nullptr) ThrowReadError("Failed to create group " + key, 1);
  return group;
}

model::MuteSoloNode& RequireMuteSolo(const data::DataGroup& channelStrip) {
  return Require(model::GetMuteSolo(channelStrip));
}

model::Arrangement& RequireArrangement(const data::DataGroup& project) {
  return Require(model::GetArrangement(project));
}

model::AudioGraph& RequireAudioGraph(const data::DataGroup& project) {
  return Require(project.GetTypedChild<model::AudioGraph>("audioGraph", 0));
}

model::MasterChannel& RequireMasterChannel(const data::DataGroup& audioGraph) {
  return Require(model::GetMasterChannel(audioGraph));
}

model::SceneTrackChannel& RequireSceneTrackChannel(const data::DataGroup& audioGraph) {
  return Require(model::GetSceneTrackChannel(audioGraph));
}

model::PluginInstance& RequirePluginInstance(const data::DataGroup& pluginNode) {
  return Require(model::GetPluginInstance(pluginNode));
}

audio::model::SourceDeckPlaybackControlNode& RequireSourceDeckPlaybackControlNode(const data::DataGroup& deck) {
  return Require(model::GetSourceDeckPlaybackControlNode(deck));
}

model::Track& RequireTrack(const data::DataGroup& arrangement, int index) {
  return RequireAt(model::GetTrack(arrangement, index), index);
}

model::EffectSlot& RequireEffectSlot(const data::DataGroup& effectsUnit, int index) {
  return RequireAt(model::GetEffectSlot(effectsUnit, index), index);
}

model::EffectsUnit& RequireEffectsUnit(const data::DataGroup& channelStrip, int index) {
  return RequireAt(channelStrip.GetTypedChild<model::EffectsUnit>("effectsUnit", index), index);
}

std::int32_t GetVariable(const data::EndpointFormat::Variables& variables, const std::string& name) {
  const auto found = variables.find(name);
  if (found == variables.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
  return found->second;
}

bool HasMember(const rapidjson::Value& object, const char* name) { return object.HasMember(name); }

int ReadGroupIndex(const rapidjson::Value& json) {
  if (!json.IsInt()) ThrowReadError("Int expected", 0);
  const int index = json.GetInt();
  if (index < 0) ThrowReadError("Group index not valid: " + std::to_string(index), 0);
  return index;
}

void ThrowUnrecognizedKey(const std::string& key) { ThrowReadError("Unrecognized argument \"" + key + "\"", 2); }

void ReadDeckChannelIndex(const rapidjson::Value& json, const model::AudioGraph& audioGraph,
                          data::DataValue<data::Id>& id) {
  const int index = ReadGroupIndex(json);
  const model::DeckChannel* channel = model::GetDeckChannel(audioGraph, index);
  if (channel == nullptr) {
    // The writer leaves out index 0, so a project without deck channels reads it back: it
    // selects none.
    if (index == 0 && audioGraph.GetChildCount("deckChannel") == 0) {
      id.Set(data::Id(), nullptr);
      return;
    }
    ThrowReadError("Group not valid", 0);
  }
  id.Set(data::Id(channel->GetId()), nullptr);
}

}  // namespace velmor::format
