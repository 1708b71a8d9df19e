#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "velmor/data/DataValue.h"
#include "velmor/data/EndpointFormat.h"
#include "velmor/data/Id.h"
#include "velmor/data/UserFileException.h"
namespace velmor::audio::model {
class SourceDeckPlaybackControlNode;
}
namespace velmor::tidewheel::model {
class Arrangement;
class AudioGraph;
class EffectSlot;
class EffectsUnit;
class MasterChannel;
class MuteSoloNode;
class PluginInstance;
class SceneTrackChannel;
class Track;
}  // namespace velmor::tidewheel::model

namespace velmor::format {

// The shared operations of the section readers of the project family of files. They run on the
// thread that reads the file and keep no state.

// Logs the message at ERROR on Engine and throws UserFileException with the code: how every
// section reader reports a record that does not fit.
[[noreturn]] void ThrowReadError(const std::string& message, int code);

// A new group of the key's class, made by the group factory the parent was given. A parent
// without factory logs "Failed to create group " and the key and throws code 1.
std::unique_ptr<data::DataGroup> CreateGroup(const data::DataGroup& parent, const std::string& key);

// The group's value of that name and type. None logs "Bad data value type" with the name on
// Format and throws code 1: the model does not fit the file.
template <typename T>
data::DataValue<T>& RequireValue(const data::DataGroup& group, std::string_view name) {
  data::DataValue<T>* value = data::GetTypedValue<T>(group, name);
  if (value == nullptr) ThrowUserFileException("Bad data value type \"" + std::string(name) + "\"", 1);
  return *value;
}

// The child the group must have, found by its typed accessor. A missing one logs "Failed to get
// child group" (with " at index " and the index for the indexed ones) and throws code 1: the
// model does not fit the file.
tidewheel::model::MuteSoloNode& RequireMuteSolo(const data::DataGroup& channelStrip);
tidewheel::model::Arrangement& RequireArrangement(const data::DataGroup& project);
tidewheel::model::AudioGraph& RequireAudioGraph(const data::DataGroup& project);
tidewheel::model::MasterChannel& RequireMasterChannel(const data::DataGroup& audioGraph);
tidewheel::model::SceneTrackChannel& RequireSceneTrackChannel(const data::DataGroup& audioGraph);
tidewheel::model::PluginInstance& RequirePluginInstance(const data::DataGroup& pluginNode);
audio::model::SourceDeckPlaybackControlNode& RequireSourceDeckPlaybackControlNode(const data::DataGroup& deck);
tidewheel::model::Track& RequireTrack(const data::DataGroup& arrangement, int index);
tidewheel::model::EffectSlot& RequireEffectSlot(const data::DataGroup& effectsUnit, int index);
tidewheel::model::EffectsUnit& RequireEffectsUnit(const data::DataGroup& channelStrip, int index);

// The position an enclosing array of the running table binds to the name. A name no array
// binds throws std::out_of_range, which is no user-file failure: the table asking for it is
// faulty.
std::int32_t GetVariable(const data::EndpointFormat::Variables& variables, const std::string& name);

// The position a JSON index gives: a 32-bit integer ("Int expected" otherwise) that is not
// negative ("Group index not valid: " and the index otherwise), each failure code 0.
int ReadGroupIndex(const rapidjson::Value& json);

// Logs "Unrecognized argument " with the key in double quotes and throws code 2: a table names
// a callback key its reader does not handle.
[[noreturn]] void ThrowUnrecognizedKey(const std::string& key);

// Whether the JSON object has a member of exactly that name.
bool HasMember(const rapidjson::Value& object, const char* name);

// Sets the id value to the identifier of the audio graph's deck channel at the position the
// JSON value gives (ReadGroupIndex); no deck channel there: "Group not valid", code 0, with
// nothing set. Index 0 of a graph without deck channels, the default a writer leaves out,
// selects none.
void ReadDeckChannelIndex(const rapidjson::Value& json, const tidewheel::model::AudioGraph& audioGraph,
                          data::DataValue<data::Id>& id);

}  // namespace velmor::format
