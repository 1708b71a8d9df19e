#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FakeResources.h"
#include "ScopedQtApplication.h"
#include "app/JSUserFileMigrator.h"
#include "model/AssetListViewColumn.h"
#include "model/KeyNotation.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Files.h"
#include "velmor/format/schema/SettingsFile.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor {
namespace {

namespace model = tidewheel::model;
using format::SettingsFile;
using logging::Severity;
using logging::channel::Engine;
using Texts = std::vector<std::string>;

// Settings files from version 21 to 25: each step renames one member.
std::string RenameScript(const std::string& older, const std::string& newer) {
  return "function upgrade(d) { if ('" + older + "' in d) { d['" + newer + "'] = d['" + older + "']; delete d['" +
         older + "']; } return d; }\n"
         "function downgrade(d) { if ('" + newer + "' in d) { d['" + older + "'] = d['" + newer + "']; delete d['" +
         newer + "']; } return d; }";
}

class SettingsMigrationTest : public ::testing::Test {
 protected:
  SettingsMigrationTest() {
    resources_.texts["migration/settings/21_22.js"] = RenameScript("sample_rate", "preferred_audio_sample_rate");
    resources_.texts["migration/settings/22_23.js"] = RenameScript("buffer", "preferred_audio_buffer_size");
    resources_.texts["migration/settings/23_24.js"] = RenameScript("preferred_key_notation", "key_notation");
    resources_.texts["migration/settings/24_25.js"] = RenameScript("recent_project_paths", "recent_projects");
  }

  std::unique_ptr<model::Settings> ReadFile(const std::string& text) {
    EXPECT_TRUE(filesystem::WriteFile(path_, text));
    return file_.Read();
  }
  template <typename T>
  static const T& Get(const model::Settings& settings, const std::string& name) {
    return data::GetTypedValue<T>(settings, name)->Get();
  }
  std::string Saved(model::Settings& settings) {
    EXPECT_TRUE(file_.Save(settings));
    return filesystem::ReadFile(path_);
  }

  velmor::testing::ScopedQtApplication application_;
  std::string path_ = (velmor::testing::MakeTestFolder("migration") / "settings.json").string();
  format::testing::FakeResources resources_;
  JSUserFileMigrator migrator_;
  format::UserFileSchema schema_{migrator_};
  SettingsFile file_{schema_, resources_, path_};
};

TEST_F(SettingsMigrationTest, AnOlderFileIsUpgradedByItsScriptsReadAndSaved) {
  const auto settings = ReadFile(R"({"version": 21, "sample_rate": 48000.0, "buffer": 512, "quantize": false})");
  EXPECT_EQ(Get<double>(*settings, "PreferredAudioSampleRate"), 48000.0);
  EXPECT_EQ(Get<int>(*settings, "PreferredAudioBufferSize"), 512);
  EXPECT_FALSE(Get<bool>(*settings, "Quantize"));
  EXPECT_EQ(Saved(*settings),
            "{\n\t\"version\": 23,\n\t\"preferred_audio_sample_rate\": 48000.0,\n"
            "\t\"preferred_audio_buffer_size\": 512,\n\t\"quantize\": false\n}\n");
}

TEST_F(SettingsMigrationTest, ANewerFileIsDowngradedByItsScriptsReadAndSaved) {
  const auto settings = ReadFile(
      R"({"version": 25, "key_notation": "camelot", "recent_projects": ["/a.velmor", "/b.velmor"], "added_later": 1})");
  EXPECT_EQ(Get<musical_theory::KeyNotation>(*settings, "PreferredKeyNotation"), musical_theory::KeyNotation::CAMELOT);
  EXPECT_EQ(Get<Texts>(*settings, "RecentProjectPaths"), (Texts{"/a.velmor", "/b.velmor"}));
  const std::string saved = Saved(*settings);
  EXPECT_NE(saved.find("\"preferred_key_notation\": \"camelot\""), std::string::npos);
  EXPECT_EQ(saved.find("added_later"), std::string::npos);
}

TEST_F(SettingsMigrationTest, ASavedFileReadAndSavedAgainIsByteIdentical) {
  const auto settings = ReadFile(R"({"version": 22, "sample_rate": 96000.0, "content_folder": "/music/Content",
      "asset_list_view_column": [{"attribute": "bpm", "width": 60.25}, {"attribute": "name", "order": 1}],
      "onboarding": [{"user_id": 4, "onboarding_sequences": [{"name": "tour", "state": "activated"}]}],
      "library_preview_gain": 0.1})");
  const std::string first = Saved(*settings);
  const std::string second = Saved(*file_.Read());
  EXPECT_EQ(second, first);
  EXPECT_NE(first.find("\"library_preview_gain\": 0.10000000000000001"), std::string::npos) << first;
}

TEST_F(SettingsMigrationTest, AFileWithOneBadRowReadsAsDefaultsAndTheNextSaveKeepsItAside) {
  const std::string unreadable = R"({"version": 23, "quantize": false, "onboarding": [{"user_id": "me"}]})";
  velmor::testing::LogCapture log;
  const auto settings = ReadFile(unreadable);
  EXPECT_TRUE(log.Contains(Engine, Severity::Warning, "Failed to read settings file"));
  EXPECT_TRUE(Get<bool>(*settings, "Quantize"));
  EXPECT_EQ(settings->GetChild("onboarding", 0), nullptr);
  EXPECT_EQ(Saved(*settings), "{\n\t\"version\": 23\n}\n");
  EXPECT_EQ(filesystem::ReadFile(path_ + ".bak"), unreadable);
}

}  // namespace
}  // namespace velmor
