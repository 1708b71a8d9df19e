#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "velmor/data/EndpointFormat.h"

namespace velmor::data {
class DataGroup;
class DataGroupSerialization;
class DataResources;
}  // namespace velmor::data
namespace velmor::tidewheel::model {
class AudioGraph;
class ChannelStrip;
class EffectSlot;
class Project;
}  // namespace velmor::tidewheel::model

namespace velmor::format {

class UserFileSchema;

// The outcome of reading a project file.
struct ProjectReadResult {
  enum class Code : std::int32_t {
    Success = 0,
    InvalidContents = 1,
    DowngradeUnsupported = 2,
    MigrationError = 3,
    DataModelError = 4,
    FormatError = 5,
    InternalError = 6,
  };

  Code code = Code::Success;
  // The texts the migration scripts raised; empty unless the read succeeded.
  std::vector<std::string> notifications;
};

// The effect slot controller's loader of effect presets, as a listener of a slot's effect
// loading: (serialisation, slot, effect path, catalogue index, flag the listener raises when it
// wires the effect itself). It builds the slot's "effect" child from the preset.
using EffectPresetLoader = std::function<void(const data::DataGroupSerialization&, tidewheel::model::EffectSlot&,
                                              const std::string&, std::int32_t, bool&)>;

// The reading state of the project family of files: a project, and the channel strips and
// effect slots its channels hold. Its caller builds it for one read on the main thread, keeps
// every object it refers to alive meanwhile, and discards it afterwards. Reading changes
// nothing of the reader; it only fills the model groups it is given.
class ProjectReader {
 public:
  using Variables = data::EndpointFormat::Variables;

  // Does no work. `deckPreset` is true while a deck preset file is read: its channel strips
  // then keep their mute and solo.
  ProjectReader(UserFileSchema& schema, const data::DataGroupSerialization& serialization,
                data::DataResources& resources, const std::string& projectFolder, const std::string& contentFolder,
                bool deckPreset, EffectPresetLoader effectPresetLoader);
  ProjectReader(const ProjectReader&) = delete;
  ProjectReader& operator=(const ProjectReader&) = delete;

  // Reads the file's text into the project, a fresh group with its "audioGraph" and
  // "arrangement" children that nobody else observes yet. After a failure the group holds
  // whatever was read; the caller discards it. Never throws but for lack of memory.
  ProjectReadResult ReadProject(tidewheel::model::Project& project, const std::string& text);

  // The project table's callbacks. Failures throw UserFileException after their ERROR line.
  void ReadProjectValue(tidewheel::model::Project& project, tidewheel::model::AudioGraph& audioGraph,
                        data::DataGroup& arrangement, const std::string& key, const rapidjson::Value& json,
                        const Variables& variables) const;
  void ReadProjectArrayLength(data::DataGroup& arrangement, const std::string& key, std::int32_t count,
                              const Variables& variables) const;
  // Selects the arrangement's first track, the master track; with no track, none.
  static void SelectFirstTrack(tidewheel::model::Project& project, const data::DataGroup& arrangement);

  // Reads a channel strip record into the strip through the channel strip table.
  void ReadChannelStrip(tidewheel::model::ChannelStrip& channelStrip, const rapidjson::Value& json,
                        const Variables& variables) const;
  void ReadChannelStripArrayLength(const std::string& key, std::int32_t count, const Variables& variables,
                                   tidewheel::model::ChannelStrip& channelStrip) const;
  void ReadChannelStripValue(const std::string& key, const rapidjson::Value& json, const Variables& variables,
                             tidewheel::model::ChannelStrip& channelStrip) const;
  void ReadMuteSolo(const std::string& key, const rapidjson::Value& json,
                    tidewheel::model::ChannelStrip& channelStrip) const;

  // Reads an effect slot record, or null for an empty slot, into the slot.
  void ReadEffectSlot(const rapidjson::Value& json, tidewheel::model::EffectSlot& slot) const;
  // The effect slot table's callback; `parameters` is the plug-in parameter list being filled,
  // or null.
  void ReadEffectValue(const std::string& key, const rapidjson::Value& json, const Variables& variables,
                       data::DataGroup* parameters, tidewheel::model::EffectSlot& slot) const;

 private:
  // ReadProject without its catching of failures.
  ProjectReadResult Read(tidewheel::model::Project& project, const std::string& text);
  void ReadSelectedTrack(tidewheel::model::Project& project, const data::DataGroup& arrangement,
                         const rapidjson::Value& json) const;
  void ReadSelectedScene(tidewheel::model::Project& project, const rapidjson::Value& json) const;
  void ReadExpandedDecks(tidewheel::model::Project& project, const tidewheel::model::AudioGraph& audioGraph,
                         const rapidjson::Value& json) const;
  void ReadAudioDeckColors(tidewheel::model::Project& project, const rapidjson::Value& json) const;
  void ReadMetadata(tidewheel::model::Project& project, const rapidjson::Value& json) const;
  void ReadScene(tidewheel::model::Project& project, const rapidjson::Value& json, const Variables& variables) const;
  void LoadEffect(const rapidjson::Value& json, tidewheel::model::EffectSlot& slot) const;
  void ReadSidechain(const rapidjson::Value& json, tidewheel::model::EffectSlot& slot) const;

  UserFileSchema& schema_;
  const data::DataGroupSerialization& serialization_;
  data::DataResources& resources_;
  const std::string& projectFolder_;
  const std::string& contentFolder_;
  bool deckPreset_;
  EffectPresetLoader effectPresetLoader_;
};

// Reads a parameter record ("index", "name" and "value", each required) into the plug-in
// parameter list; the parameter added. Code 0 for a missing or mistyped member.
data::DataGroup& ReadPluginParameter(const rapidjson::Value& json, data::DataGroup& parameters);

// The model's deck type for a deck type as files write it: "drums", "instrument", "plugin" and
// "sample", compared exactly. Any other text logs "Invalid deck type " with the text in double
// quotes and throws code 0.
const std::string& ToModelDeckType(const std::string& fileDeckType);

}  // namespace velmor::format
