#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "FakeMigrator.h"
#include "model/AssetListViewColumn.h"
#include "model/KeyNotation.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/EndpointFormat.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/schema/SettingsCallbacks.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using logging::Severity;
using logging::channel::Format;
using Texts = std::vector<std::string>;

class SettingsTableTest : public ::testing::Test {
 protected:
  // Applies the table with the settings callbacks to the text's document.
  void Read(const std::string& text) {
    rapidjson::Document document;
    ASSERT_FALSE(data::ParseJson(document, text).IsError()) << text;
    const SettingsCallbacks callbacks = MakeSettingsCallbacks(*settings_, schema_.GetValueFormats());
    data::EndpointFormat::Read(document, schema_.SettingsTable(), *settings_, schema_.GetValueFormats(),
                               callbacks.readValue, callbacks.readArrayLength, {});
  }
  // The code of the UserFileException that reading the text throws; -1 for none.
  int ReadFailure(const std::string& text) {
    try {
      Read(text);
    } catch (const UserFileException& error) {
      return error.GetCode();
    }
    return -1;
  }
  // The compact JSON that the table writes from the group.
  std::string Write() {
    rapidjson::Document document;
    const SettingsCallbacks callbacks = MakeSettingsCallbacks(*settings_, schema_.GetValueFormats());
    const auto written =
        data::EndpointFormat::Write(schema_.SettingsTable(), *settings_, {}, schema_.GetValueFormats(),
                                    callbacks.writeValue, callbacks.writeArrayLength, document.GetAllocator(), {});
    return data::WriteCompactJson(*written);
  }
  template <typename T>
  data::DataValue<T>& Value(const std::string& name) {
    return *data::GetTypedValue<T>(*settings_, name);
  }
  model::AssetListViewColumn& AddColumn(int attribute) {
    auto* column = static_cast<model::AssetListViewColumn*>(
        settings_->AddChild(std::make_unique<model::AssetListViewColumn>()));
    column->Attribute().Set(static_cast<library::AssetAttribute>(attribute), nullptr);
    return *column;
  }
  std::vector<int> ColumnAttributes() const {
    std::vector<int> attributes;
    for (const auto* column : settings_->GetAssetListViewColumns()) {
      attributes.push_back(static_cast<int>(column->Attribute().Get()));
    }
    return attributes;
  }

  testing::FakeMigrator migrator_;
  UserFileSchema schema_{migrator_};
  std::unique_ptr<model::Settings> settings_ = std::make_unique<model::Settings>();
};

TEST_F(SettingsTableTest, FortySixMembersInOrderWithTheirDefaultsInJsonForm) {
  const UserFileSchemaEntry& table = schema_.SettingsTable();
  EXPECT_EQ(&table, &schema_.SettingsTable());
  const Texts keys = {"version",
                      "send_usage_data",
                      "preferred_audio_output_device",
                      "preferred_audio_input_device",
                      "preferred_audio_output_channel_pair",
                      "preferred_audio_input_channels",
                      "preferred_audio_sample_rate",
                      "preferred_audio_buffer_size",
                      "deactivated_midi_device_ids",
                      "default_file_dialog_folder",
                      "default_projects_folder",
                      "default_export_folder",
                      "recent_demo_project_paths",
                      "recent_project_paths",
                      "autorecover_project_original_path",
                      "autorecover_save_interval",
                      "content_folder",
                      "library_include_subcrates",
                      "library_auto_dj_import_and_export",
                      "library_auto_import_itunes_library",
                      "library_auto_preview",
                      "library_preview_gain",
                      "library_crate_tree_preferred_width",
                      "plugins_scan_audio_unit",
                      "plugins_scan_default_vst",
                      "plugins_scan_custom_vst",
                      "plugins_vst_search_location",
                      "preferred_drums_deck_genre",
                      "quantize",
                      "quantize_size",
                      "metronome_enabled",
                      "library_modification_warning_enabled",
                      "preferred_key_notation",
                      "display_hover_tips",
                      "display_tool_tips",
                      "enable_stem_export_attenuation",
                      "delete_deck_warning_enabled",
                      "asset_list_view_column",
                      "onboarding",
                      "show_welcome_screen_on_startup",
                      "selection_mode_enabled",
                      "auto_set_cues_enabled",
                      "analyze_key_enabled",
                      "analyze_bpm_enabled",
                      "pad_view_order",
                      "play_in_key_pad_layout"};
  Texts actual;
  for (const UserFileSchemaNode& member : table.members) actual.push_back(member.key);
  EXPECT_EQ(actual, keys);

  const auto defaultOf = [&table](const std::string& key) {
    for (const UserFileSchemaNode& member : table.members) {
      if (member.key == key) return data::WriteCompactJson(*member.defaultValue);
    }
    return std::string("missing");
  };
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {"preferred_audio_sample_rate", "44100.0"}, {"preferred_audio_buffer_size", "256"},
      {"library_preview_gain", "1.0"},            {"library_crate_tree_preferred_width", "-1.0"},
      {"autorecover_save_interval", "60"},        {"preferred_audio_input_channels", "[0]"},
      {"library_include_subcrates", R"("pull_from_dj")"},
      {"library_auto_import_itunes_library", R"("pull_from_dj")"},
      {"preferred_key_notation", R"("classical")"}, {"quantize_size", R"("1/16")"},
      {"onboarding", "[]"},                       {"plugins_scan_audio_unit", "false"}};
  for (const auto& [key, text] : defaults) EXPECT_EQ(defaultOf(key), text) << key;
  EXPECT_EQ(table.members[0].defaultValue, nullptr);
  EXPECT_TRUE(table.members[0].child.empty());
}

TEST_F(SettingsTableTest, AFileWithOnlyItsVersionGivesEveryDefaultAndWritesBackAsVersionAlone) {
  Value<double>("PreferredAudioSampleRate").Set(48000.0, nullptr);
  Value<Texts>("RecentProjectPaths").Set({"a"}, nullptr);
  Value<musical_theory::KeyNotation>("PreferredKeyNotation").Set(musical_theory::KeyNotation::OPEN, nullptr);
  Read(R"({"version": 23})");
  EXPECT_EQ(Value<double>("PreferredAudioSampleRate").Get(), 44100.0);
  EXPECT_TRUE(Value<Texts>("RecentProjectPaths").Get().empty());
  EXPECT_EQ(Value<musical_theory::KeyNotation>("PreferredKeyNotation").Get(), musical_theory::KeyNotation::CLASSICAL);
  EXPECT_EQ(Write(), R"({"version":null})");
}

TEST_F(SettingsTableTest, ValuesThatDifferFromTheirDefaultsAreWrittenInTableOrder) {
  Value<double>("PreferredAudioSampleRate").Set(48000.0, nullptr);
  Value<int>("PreferredAudioBufferSize").Set(512, nullptr);
  Value<musical_theory::KeyNotation>("PreferredKeyNotation").Set(musical_theory::KeyNotation::CAMELOT, nullptr);
  Value<std::string>("PlayInKeyPadLayout").Set("pad_keys", nullptr);
  Value<bool>("SendUsageData").Set(false, nullptr);
  EXPECT_EQ(Write(),
            R"({"version":null,"send_usage_data":false,"preferred_audio_sample_rate":48000.0,)"
            R"("preferred_audio_buffer_size":512,"preferred_key_notation":"camelot","play_in_key_pad_layout":"pad_keys"})");
}

TEST_F(SettingsTableTest, ColumnsAreCreatedInFileOrder) {
  Read(R"({"version": 23, "asset_list_view_column": [
      {"attribute": "name", "width": 120.5, "order": 2},
      {"attribute": "bpm"}]})");
  EXPECT_EQ(ColumnAttributes(), (std::vector<int>{12, 19}));
  const auto columns = settings_->GetAssetListViewColumns();
  EXPECT_EQ(columns[0]->Width().Get(), 120.5);
  EXPECT_EQ(columns[0]->Order().Get(), 2);
  EXPECT_EQ(columns[1]->Width().Get(), 0.0);
  EXPECT_EQ(columns[1]->Order().Get(), -1);
}

TEST_F(SettingsTableTest, AnAttributeSeenBeforeCreatesNoColumnAndItsValuesGoByPosition) {
  AddColumn(19);
  Read(R"({"asset_list_view_column": [{"attribute": "bpm", "width": 5.0}, {"attribute": "name", "width": 6.0}]})");
  EXPECT_EQ(ColumnAttributes(), (std::vector<int>{19, 12}));
  EXPECT_EQ(settings_->GetAssetListViewColumns()[1]->Width().Get(), 6.0);

  // Without a column at the duplicate's position the read fails.
  settings_ = std::make_unique<model::Settings>();
  velmor::testing::LogCapture log;
  EXPECT_EQ(ReadFailure(R"({"asset_list_view_column": [{"attribute": "name"}, {"attribute": "name"}]})"), 1);
  EXPECT_TRUE(log.Contains(Format, Severity::Error, "Failed to resolve endpoint"));
}

TEST_F(SettingsTableTest, ColumnsAndOnboardingRoundTrip) {
  const std::string text =
      R"({"version":null,"asset_list_view_column":[{"attribute":"file_name","width":80.0},{"attribute":"key","order":3}],)"
      R"("onboarding":[{"user_id":7,"onboarding_sequences":[{"name":"intro","state":"completed"},)"
      R"({"name":"mixer","state":"standby"}]},{"user_id":9}]})";
  Read(text);
  const auto* onboarding = settings_->GetChild("onboarding", 0);
  ASSERT_NE(onboarding, nullptr);
  ASSERT_EQ(onboarding->GetChildCount("onboardingUser"), 2u);
  const auto* user = onboarding->GetTypedChild<model::OnboardingUser>("onboardingUser", 0);
  EXPECT_EQ(user->UserId().Get(), 7);
  const auto* tour = user->GetTypedChild<model::OnboardingSequenceStatus>("onboardingSequenceStatus", 0);
  EXPECT_EQ(tour->Name().Get(), "intro");
  EXPECT_EQ(tour->State().Get(), model::OnboardingSequenceState::COMPLETED);
  EXPECT_EQ(Write(), text);
}

TEST_F(SettingsTableTest, MalformedRowsFailWithTheirCodes) {
  const std::vector<std::pair<std::string, int>> cases = {
      {R"({"library_include_subcrates": true})", 0},
      {R"({"library_auto_import_itunes_library": false})", 0},
      {R"({"preferred_audio_buffer_size": 256.0})", 0},
      {R"({"onboarding": null})", 0},
      {R"({"asset_list_view_column": [{"attribute": "rating"}]})", 0},
      {R"({"asset_list_view_column": [{"width": 3.0}]})", 0},
      {R"({"onboarding": [{"user_id": 1, "onboarding_sequences": [{"name": "a", "state": "done"}]}]})", 0},
      {R"({"onboarding": [{"onboarding_sequences": []}]})", 0},
  };
  for (const auto& [text, code] : cases) {
    settings_ = std::make_unique<model::Settings>();
    EXPECT_EQ(ReadFailure(text), code) << text;
  }
}

TEST_F(SettingsTableTest, CallbacksRefuseKeysTheyDoNotServeWithCodeTwoAndNoLogLine) {
  const SettingsCallbacks callbacks = MakeSettingsCallbacks(*settings_, schema_.GetValueFormats());
  rapidjson::Document document;
  velmor::testing::LogCapture log;
  const auto code = [](const auto& call) {
    try {
      call();
    } catch (const UserFileException& error) {
      return error.GetCode();
    }
    return -1;
  };
  EXPECT_EQ(code([&] { callbacks.readValue("sample", rapidjson::Value(), {}); }), 2);
  EXPECT_EQ(code([&] { callbacks.writeValue("sample", document.GetAllocator(), {}); }), 2);
  EXPECT_EQ(code([&] { callbacks.writeArrayLength("sample_count", {}); }), 2);
  EXPECT_TRUE(log.Lines().empty());
  // The read length callback ignores what it does not serve, and counts of 0.
  callbacks.readArrayLength("asset_list_view_column_count", 4, {});
  callbacks.readArrayLength("onboarding_user_count", 0, {});
  callbacks.readArrayLength("onboarding_sequence_count", 2, {{"onboarding_user_index", 0}});
  EXPECT_EQ(settings_->GetChild("onboarding", 0), nullptr);
  EXPECT_EQ(settings_->GetChildCount("assetListViewColumn"), 0u);
}

}  // namespace
}  // namespace velmor::format
