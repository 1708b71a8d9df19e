#include "velmor/format/schema/SettingsTable.h"

#include <string>

#include "velmor/format/SchemaEntries.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

UserFileSchemaEntry AssetListViewColumnArray(UserFileSchema& schema) {
  return OpenArrayEntry(
      "asset_list_view_column_count", "column_index",
      ObjectEntry(RequiredNode("attribute", CallbackEntry("asset_list_view_column_attribute")),
                  schema.DefaultedNode("width", ValueEntry("double", "assetListViewColumn[column_index].Width"), "0.0"),
                  schema.DefaultedNode("order", ValueEntry("int", "assetListViewColumn[column_index].Order"), "-1")));
}

UserFileSchemaEntry OnboardingArray(UserFileSchema& schema) {
  const std::string user = "onboarding.onboardingUser[onboarding_user_index].";
  const std::string sequence = user + "onboardingSequenceStatus[onboarding_sequence_index].";
  UserFileSchemaEntry sequences =
      OpenArrayEntry("onboarding_sequence_count", "onboarding_sequence_index",
                     ObjectEntry(RequiredNode("name", ValueEntry("string", sequence + "Name")),
                                 RequiredNode("state", ValueEntry("onboarding_sequence_state", sequence + "State"))));
  return OpenArrayEntry("onboarding_user_count", "onboarding_user_index",
                        ObjectEntry(RequiredNode("user_id", ValueEntry("int", user + "UserId")),
                                    schema.DefaultedNode("onboarding_sequences", std::move(sequences), "[]")));
}

}  // namespace

UserFileSchemaEntry BuildSettingsTable(UserFileSchema& schema) {
  // A member stored by a value format at the settings group's value of the same name.
  const auto value = [&schema](std::string key, const char* type, const char* endpoint, const char* defaultText) {
    return schema.DefaultedNode(std::move(key), ValueEntry(type, endpoint), defaultText);
  };
  return ObjectEntry(
      PlaceholderNode("version"), value("send_usage_data", "bool", "SendUsageData", "true"),
      value("preferred_audio_output_device", "string", "PreferredAudioOutputDevice", R"("")"),
      value("preferred_audio_input_device", "string", "PreferredAudioInputDevice", R"("")"),
      value("preferred_audio_output_channel_pair", "int", "PreferredAudioOutputChannelPair", "0"),
      value("preferred_audio_input_channels", "vector<int>", "PreferredAudioInputChannels", "[0]"),
      value("preferred_audio_sample_rate", "double", "PreferredAudioSampleRate", "44100.0"),
      value("preferred_audio_buffer_size", "int", "PreferredAudioBufferSize", "256"),
      value("deactivated_midi_device_ids", "vector<string>", "DeactivatedMidiDeviceIds", "[]"),
      value("default_file_dialog_folder", "string", "DefaultFileDialogFolder", R"("")"),
      value("default_projects_folder", "string", "DefaultProjectsFolder", R"("")"),
      value("default_export_folder", "string", "DefaultExportFolder", R"("")"),
      value("recent_demo_project_paths", "vector<string>", "RecentDemoProjectPaths", "[]"),
      value("recent_project_paths", "vector<string>", "RecentProjectPaths", "[]"),
      value("autorecover_project_original_path", "string", "AutorecoverProjectOriginalPath", R"("")"),
      value("autorecover_save_interval", "int", "AutorecoverSaveInterval", "60"),
      value("content_folder", "string", "ContentFolder", R"("")"),
      value("library_include_subcrates", "string", "LibraryIncludeSubcrates", R"("pull_from_dj")"),
      value("library_auto_dj_import_and_export", "bool", "DjAutoImportExportEnabled", "true"),
      value("library_auto_import_itunes_library", "string", "ItunesAutoImportEnabled", R"("pull_from_dj")"),
      value("library_auto_preview", "bool", "LibraryAutoPreview", "true"),
      value("library_preview_gain", "double", "LibraryPreviewGain", "1.0"),
      value("library_crate_tree_preferred_width", "double", "LibraryCrateTreePreferredWidth", "-1.0"),
      value("plugins_scan_audio_unit", "bool", "PluginsScanAudioUnit", "false"),
      value("plugins_scan_default_vst", "bool", "PluginsScanDefaultVST", "true"),
      value("plugins_scan_custom_vst", "bool", "PluginsScanCustomVST", "false"),
      value("plugins_vst_search_location", "string", "PluginsVSTSearchLocation", R"("")"),
      value("preferred_drums_deck_genre", "string", "PreferredDrumsDeckGenre", R"("")"),
      value("quantize", "bool", "Quantize", "true"), value("quantize_size", "string", "QuantizeSize", R"("1/16")"),
      value("metronome_enabled", "bool", "MetronomeEnabled", "true"),
      value("library_modification_warning_enabled", "bool", "LibraryModificationWarningEnabled", "true"),
      value("preferred_key_notation", "key_notation", "PreferredKeyNotation", R"("classical")"),
      value("display_hover_tips", "bool", "DisplayHoverTips", "true"),
      value("display_tool_tips", "bool", "DisplayToolTips", "true"),
      value("enable_stem_export_attenuation", "bool", "EnableStemExportAttenuation", "true"),
      value("delete_deck_warning_enabled", "bool", "DeleteDeckWarningEnabled", "true"),
      schema.DefaultedNode("asset_list_view_column", AssetListViewColumnArray(schema), "[]"),
      schema.DefaultedNode("onboarding", OnboardingArray(schema), "[]"),
      value("show_welcome_screen_on_startup", "bool", "ShowWelcomeScreenOnStartup", "true"),
      value("selection_mode_enabled", "bool", "SelectionModeEnabled", "false"),
      value("auto_set_cues_enabled", "bool", "AutoSetCuesEnabled", "true"),
      value("analyze_key_enabled", "bool", "AnalyzeKeyEnabled", "true"),
      value("analyze_bpm_enabled", "bool", "AnalyzeBpmEnabled", "true"),
      value("pad_view_order", "string", "PadViewOrder", R"("top_to_bottom")"),
      value("play_in_key_pad_layout", "string", "PlayInKeyPadLayout", R"("piano_keys")"));
}

}  // namespace velmor::format
