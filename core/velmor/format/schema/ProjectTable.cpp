#include "velmor/format/schema/ProjectTable.h"

#include <string>

#include "velmor/format/SchemaEntries.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

// The scene tabs' default colours: sixteen, twice over, as "#aarrggbb".
std::string DefaultSceneTabColors() {
  static constexpr const char* kColors[] = {
      "#fff8821a", "#ff0f88ca", "#ffdc1d49", "#ff8dc63f", "#ffdb4e27", "#ff173ba2", "#ff2bb673", "#ffc02626",
      "#fffac313", "#ff4eb648", "#ff16308b", "#ff1fad26", "#ffce359e", "#ff1dbebd", "#ff006838", "#ff474ba0"};
  std::string text = "[";
  for (int round = 0; round < 2; ++round) {
    for (const char* color : kColors) text += std::string(text.size() > 1 ? "," : "") + '"' + color + '"';
  }
  return text + "]";
}

UserFileSchemaEntry ArrangementObject(UserFileSchema& schema) {
  const auto value = [&schema](const char* key, const char* type, const std::string& name, const char* text) {
    return schema.DefaultedNode(key, ValueEntry(type, "arrangement." + name), text);
  };
  return ObjectEntry(
      value("audio_input_monitoring_enabled", "bool", "AudioInputMonitoringEnabled", "false"),
      value("horizontal_scroll_position", "double", "HorizontalScrollPosition", "0.0"),
      value("vertical_scroll_position", "double", "VerticalScrollPosition", "0.0"),
      value("zoom_level", "double", "ZoomLevel", "16.0"), value("loop_start", "double", "LoopStart", "0.0"),
      value("loop_end", "double", "LoopEnd", "3840.0"), value("loop_active", "bool", "LoopActive", "false"),
      value("track_sidebar_width", "double", "SongViewTrackSidebarWidth", "163.0"),
      value("show_automation", "bool", "ShowAutomationView", "false"),
      schema.DefaultedNode("tracks", OpenArrayEntry("track_count", "track_index", CallbackEntry("track")), "[]"));
}

UserFileSchemaEntry MixerObject(UserFileSchema& schema) {
  return ObjectEntry(
      schema.DefaultedNode("show_mixer_view", ValueEntry("bool", "mixer.ShowMixerView"), "false"),
      schema.DefaultedNode("scroll_position", ValueEntry("double", "mixer.ScrollPosition"), "0.0"),
      schema.DefaultedNode("expanded_decks", CallbackEntry("expanded_decks"), "[]"),
      schema.DefaultedNode("deck_mixers_collapsed", ValueEntry("bool", "mixer.DeckMixersCollapsed"), "false"),
      schema.DefaultedNode("active_focus_area", ValueEntry("active_mixer_focus_area", "mixer.ActiveFocusArea"),
                           R"("tracks")"));
}

UserFileSchemaEntry ScenePlayerObject(UserFileSchema& schema) {
  return ObjectEntry(
      schema.DefaultedNode("sequencer_scroll_position", ValueEntry("double", "scenePlayer.ScrollPosition"), "0.0"),
      schema.DefaultedNode("show_automation", ValueEntry("bool", "scenePlayer.ShowAutomationView"), "false"));
}

UserFileSchemaEntry ViewObject(UserFileSchema& schema) {
  const auto value = [&schema](const char* key, const char* type, const char* name, const char* text) {
    return schema.DefaultedNode(key, ValueEntry(type, name), text);
  };
  return ObjectEntry(
      value("deck_scene_ratio", "double", "DeckSceneViewRatio", "0.5"),
      value("deck_collapsed", "horizontal_collapsed_state", "DeckSceneViewCollapsed", R"("none")"),
      value("deck_library_ratio", "double", "DeckLibraryViewRatio", "0.25"),
      value("vertical_main_view_collapsed", "vertical_collapsed_state", "VerticalMainViewCollapsed", R"("none")"),
      value("show_arrangement", "bool", "ShowArrangementView", "false"),
      value("show_effects", "bool", "ShowEffectsView", "false"),
      value("scene_track_selection_channel", "scene_track_selection_channel", "SceneTrackSelectionChannel",
            R"("deck_channel")"),
      value("user_effects_view_preference", "bool", "UserEffectsViewPreference", "false"),
      schema.DefaultedNode("selected_deck_view_index", CallbackEntry("selected_deck_view_index"), "0"),
      value("selected_deck_expanded", "bool", "SelectedDeckChannelExpanded", "true"),
      schema.DefaultedNode("selected_scene_index", CallbackEntry("selected_scene_index"), "0"),
      schema.DefaultedNode("selected_track_index", CallbackEntry("selected_track_index"), "1"));
}

}  // namespace

UserFileSchemaEntry BuildProjectTable(UserFileSchema& schema) {
  const auto value = [&schema](const char* key, const char* type, const char* name, const std::string& text) {
    return schema.DefaultedNode(key, ValueEntry(type, name), text);
  };
  const auto callback = [&schema](const char* key, const char* text) {
    return schema.DefaultedNode(key, CallbackEntry(key), text);
  };
  return ObjectEntry(
      PlaceholderNode("version"), callback("metadata", "{}"), value("bpm", "double", "BPM", "120.0"),
      value("key_root_note", "note_name", "ScaleRootNote", R"("C")"),
      value("key_type", "scale_type", "ScaleType", R"("minor")"), value("transpose", "int", "Transpose", "0"),
      value("play_focus_area", "active_play_control_area", "ActivePlayControlArea", R"("scene_player")"),
      value("next_recording_number", "int", "NextRecordingNumber", "1"),
      value("scene_tab_colors", "vector<color>", "SceneTabColors", DefaultSceneTabColors()),
      callback("audio_deck_color_collection", "[]"),
      value("audio_deck_current_color_index", "int", "audioDeckColorCollection.CurrentColorIndex", "0"),
      value("audio_track_default_num_effect_slots", "vector<int>", "AudioTrackDefaultNumEffectSlots", "[0, 6]"),
      schema.DefaultedNode("scene_decks", OpenArrayEntry("deck_count", "deck_view_index", CallbackEntry("scene_deck")),
                           "[]"),
      schema.DefaultedNode("audio_decks",
                           OpenArrayEntry("audio_deck_count", "audio_deck_index", CallbackEntry("audio_deck")), "[]"),
      schema.DefaultedNode("scenes", OpenArrayEntry("scene_slot_count", "scene_slot_index", CallbackEntry("scene")),
                           "[]"),
      schema.DefaultedNode("arrangement", ArrangementObject(schema), "{}"),
      schema.DefaultedNode("mixer", MixerObject(schema), "{}"),
      schema.DefaultedNode("scene_player", ScenePlayerObject(schema), "{}"),
      schema.DefaultedNode("view", ViewObject(schema), "{}"));
}

UserFileSchemaEntry BuildSceneTable(UserFileSchema& schema) {
  return ObjectEntry(
      RequiredNode("name", ValueEntry("string", "Name")),
      schema.DefaultedNode("length", ValueEntry("double", "Length"), "3840.0"),
      RequiredNode("deck_sequences", OpenArrayEntry("deck_count", "deck_view_index", CallbackEntry("pattern"))));
}

}  // namespace velmor::format
