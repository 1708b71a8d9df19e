// The project table's callbacks: the groups the table cannot build itself and the values that
// need a lookup.
#include <memory>
#include <string>
#include <vector>

#include "model/AudioDeckColorShuffle.h"
#include "model/AudioGraph.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/Metadata.h"
#include "model/Mixer.h"
#include "model/Navigation.h"
#include "model/Project.h"
#include "model/ProjectNavigation.h"
#include "model/ProjectSceneSlots.h"
#include "model/Scene.h"
#include "model/Track.h"
#include "velmor/Color.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/format/reader/ProjectReader.h"
#include "velmor/format/reader/ReaderAccessors.h"
#include "velmor/format/schema/UserFileSchema.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

// A colour of a project's audio deck palette: "rrggbbaa" or "rrggbb" (alpha 1); text of any
// other length is the palette's "no colour", magenta at 80 %.
Color ReadPaletteColor(const std::string& text) {
  if (text.size() != 6 && text.size() != 8) return Color::FromHexString(text);
  const std::optional<Color> color = Color::TryFromHexString(text);
  if (!color) ThrowReadError("Color defined in project is not hexadecimal: \"" + text + "\"", 0);
  return *color;
}

}  // namespace

void ProjectReader::ReadProjectValue(model::Project& project, model::AudioGraph& audioGraph,
                                     data::DataGroup& arrangement, const std::string& key, const rapidjson::Value& json,
                                     const Variables& variables) const {
  if (key == "selected_track_index") {
    ReadSelectedTrack(project, arrangement, json);
  } else if (key == "selected_scene_index") {
    ReadSelectedScene(project, json);
  } else if (key == "selected_deck_view_index") {
    ReadDeckChannelIndex(json, audioGraph, RequireValue<data::Id>(project, "SelectedDeckChannelId"));
  } else if (key == "expanded_decks") {
    ReadExpandedDecks(project, audioGraph, json);
  } else if (key == "audio_deck_color_collection") {
    ReadAudioDeckColors(project, json);
  } else if (key == "metadata") {
    ReadMetadata(project, json);
  } else if (key == "scene") {
    ReadScene(project, json, variables);
  } else {
    ThrowUnrecognizedKey(key);
  }
}

void ProjectReader::ReadProjectArrayLength(data::DataGroup& arrangement, const std::string& key, std::int32_t count,
                                           const Variables&) const {
  // The deck channels, audio decks and scenes are built one by one by their element callbacks.
  if (key != "track_count") return;
  std::vector<data::Id> viewOrder;
  for (std::int32_t i = 0; i < count; ++i) {
    const data::DataGroup* track = arrangement.AddChild(CreateGroup(arrangement, "track"));
    if (track == nullptr) ThrowReadError("Failed to add track", 1);
    // The first track is the master track, which the view order leaves out.
    if (i > 0) viewOrder.emplace_back(track->GetId());
  }
  RequireValue<std::vector<data::Id>>(arrangement, "TrackViewOrder").Set(viewOrder, nullptr);
}

void ProjectReader::SelectFirstTrack(model::Project& project, const data::DataGroup& arrangement) {
  data::DataValue<data::Id>& selected = RequireValue<data::Id>(project, "SelectedTrackId");
  const model::Track* master = model::GetTrack(arrangement, 0);
  if (master == nullptr) VELMOR_LOG_ERROR(Engine) << "The master track does not exist and cannot be selected.";
  selected.Set(master == nullptr ? data::Id() : data::Id(master->GetId()), nullptr);
}

void ProjectReader::ReadSelectedTrack(model::Project& project, const data::DataGroup& arrangement,
                                      const rapidjson::Value& json) const {
  if (!json.IsInt()) {
    VELMOR_LOG_ERROR(Engine) << "Int expected for selected_track_index";
    SelectFirstTrack(project, arrangement);
    return;
  }
  const model::Track* track = model::GetTrack(arrangement, json.GetInt());
  if (track == nullptr) {
    VELMOR_LOG_ERROR(Engine) << "selected_track_index out of range";
    SelectFirstTrack(project, arrangement);
    return;
  }
  RequireValue<data::Id>(project, "SelectedTrackId").Set(data::Id(track->GetId()), nullptr);
}

void ProjectReader::ReadSelectedScene(model::Project& project, const rapidjson::Value& json) const {
  const int index = ReadGroupIndex(json);
  const data::DataGroup* scene = project.GetChild("scene", index);
  data::DataValue<data::Id>& selected = RequireValue<data::Id>(project, "SelectedSceneId");
  if (scene == nullptr) {
    // The writer leaves out index 0, so a project without scenes reads it back: none selected.
    if (index == 0 && project.GetChildCount("scene") == 0) {
      selected.Set(data::Id(), nullptr);
      return;
    }
    ThrowReadError("Group index not valid: " + std::to_string(index), 0);
  }
  selected.Set(data::Id(scene->GetId()), nullptr);
}

void ProjectReader::ReadExpandedDecks(model::Project& project, const model::AudioGraph& audioGraph,
                                      const rapidjson::Value& json) const {
  if (!json.IsArray() || json.Empty()) return;
  std::vector<data::Id> expanded;
  for (const rapidjson::Value& element : json.GetArray()) {
    // An element that names no deck channel is skipped, so that the others still count.
    const model::DeckChannel* channel = element.IsInt() ? model::GetDeckChannel(audioGraph, element.GetInt()) : nullptr;
    if (channel != nullptr) expanded.emplace_back(channel->GetId());
  }
  model::Mixer* mixer = model::GetMixer(project);
  if (mixer == nullptr) ThrowReadError("Failed to get child group", 1);
  mixer->ExpandedDecks().Set(expanded, nullptr);
}

void ProjectReader::ReadAudioDeckColors(model::Project& project, const rapidjson::Value& json) const {
  model::AudioDeckColorCollection* collection = model::GetAudioDeckColorCollection(project);
  if (collection == nullptr) ThrowReadError("Failed to get child group", 1);
  if (!json.IsArray()) return;
  if (json.Empty()) {
    model::ShuffleAudioDeckColors(*collection);
    return;
  }
  std::vector<Color> colors;
  for (const rapidjson::Value& element : json.GetArray()) {
    if (!element.IsString()) ThrowReadError("Color defined in project is not a string", 0);
    colors.push_back(ReadPaletteColor(std::string(element.GetString(), element.GetStringLength())));
  }
  RequireValue<std::vector<Color>>(*collection, "Colors").Set(colors, nullptr);
}

void ProjectReader::ReadMetadata(model::Project& project, const rapidjson::Value& json) const {
  if (!json.IsObject()) return;
  auto metadata = std::make_unique<model::Metadata>();
  for (const auto& member : json.GetObject()) {
    if (!member.value.IsString()) continue;
    metadata->SetText(std::string(member.name.GetString(), member.name.GetStringLength()),
                      std::string(member.value.GetString(), member.value.GetStringLength()), nullptr);
  }
  project.AddChild(std::move(metadata));
}

void ProjectReader::ReadScene(model::Project& project, const rapidjson::Value& json, const Variables& variables) const {
  if (json.IsNull()) return;
  // One blank as a placeholder: the record sets the name.
  model::Scene* scene = model::AddScene(project, GetVariable(variables, "scene_slot_index"), " ", nullptr);
  if (scene == nullptr) ThrowReadError("Failed to add scene", 1);
  // The scene's pattern records are not read yet: a scene that holds one fails the read rather
  // than lose it when the project is saved again.
  const auto readPattern = [](const std::string& key, const rapidjson::Value&, const Variables&) {
    ThrowUnrecognizedKey(key);
  };
  data::EndpointFormat::Read(json, schema_.SceneTable(), *scene, schema_.GetValueFormats(), readPattern, {}, variables);
}

}  // namespace velmor::format
