#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "model/AssetListViewColumn.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Files.h"
#include "velmor/format/schema/SettingsFile.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using logging::Severity;
using logging::channel::Engine;

// A migrator whose scripts throw an exception of the standard library.
class ThrowingMigrator : public testing::FakeMigrator {
 public:
  Result Upgrade(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {
    throw std::runtime_error("out of script memory");
  }
};

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() { resources_.texts["migration/settings/22_23.js"] = "script"; }

  std::string Contents(const std::string& path) const { return filesystem::ReadFile(path); }
  void Put(const std::string& text) const { ASSERT_TRUE(filesystem::WriteFile(path_, text)); }
  static double Rate(const model::Settings& settings) {
    return data::GetTypedValue<double>(settings, "PreferredAudioSampleRate")->Get();
  }

  std::filesystem::path folder_ = velmor::testing::MakeTestFolder("settings");
  std::string path_ = (folder_ / "settings.json").string();
  std::string backup_ = path_ + ".bak";
  testing::FakeResources resources_;
  testing::FakeMigrator migrator_;
  UserFileSchema schema_{migrator_};
  SettingsFile file_{schema_, resources_, path_};
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndSavingWritesTheVersionAlone) {
  const auto settings = file_.Read();
  EXPECT_EQ(Rate(*settings), 44100.0);
  ASSERT_TRUE(file_.Save(*settings));
  EXPECT_EQ(Contents(path_), "{\n\t\"version\": 23\n}\n");
  EXPECT_FALSE(filesystem::Exists(backup_));
}

TEST_F(SettingsFileTest, AnOlderFileIsMigratedAndASavedFileReadsBackToTheSameBytes) {
  migrator_.answer = tidewheel::migration::UserFileMigrator::Result{
      {}, R"({"version": 23, "preferred_audio_sample_rate": 48000.0, "recent_project_paths": ["a", "b"]})", {}};
  Put(R"({"version": 22})");
  const auto settings = file_.Read();
  EXPECT_EQ(Rate(*settings), 48000.0);
  ASSERT_TRUE(file_.Save(*settings));
  const std::string saved = Contents(path_);
  ASSERT_TRUE(file_.Save(*file_.Read()));
  EXPECT_EQ(Contents(path_), saved);
  EXPECT_EQ(migrator_.calls.size(), 1u);
}

TEST_F(SettingsFileTest, ABadRowGivesEveryDefaultAndTheNextSaveKeepsTheFileAsideOnce) {
  const std::string unreadable = R"({"version": 23, "preferred_audio_sample_rate": 48000.0, "quantize": "yes"})";
  Put(unreadable);
  ASSERT_TRUE(filesystem::WriteFile(backup_, "an older copy"));
  velmor::testing::LogCapture log;
  const auto settings = file_.Read();
  EXPECT_TRUE(log.Contains(Engine, Severity::Warning, "Failed to read settings file"));
  // The sample rate was read before the bad row; it does not survive.
  EXPECT_EQ(Rate(*settings), 44100.0);
  EXPECT_EQ(Contents(path_), unreadable);

  ASSERT_TRUE(file_.Save(*settings));
  EXPECT_EQ(Contents(backup_), unreadable);
  EXPECT_TRUE(log.Contains(Engine, Severity::Warning,
                           "The settings file could not be read; it is kept as " + backup_));
  ASSERT_TRUE(file_.Save(*settings));
  EXPECT_EQ(Contents(backup_), unreadable);
}

TEST_F(SettingsFileTest, AnyOtherExceptionWhileReadingIsAnErrorAndGivesTheDefaults) {
  ThrowingMigrator throwing;
  UserFileSchema schema(throwing);
  SettingsFile file(schema, resources_, path_);
  Put(R"({"version": 22, "preferred_audio_sample_rate": 48000.0})");
  velmor::testing::LogCapture log;
  EXPECT_EQ(Rate(*file.Read()), 44100.0);
  EXPECT_TRUE(log.Contains(Engine, Severity::Error, "Failed to read settings file: out of script memory"));
}

TEST_F(SettingsFileTest, AFileTooLargeForSettingsIsNotReadAndIsKeptAsideWhole) {
  Put(R"({"version": 23, "preferred_audio_sample_rate": 48000.0})");
  const std::uint64_t size = 17 * 1024 * 1024;
  std::filesystem::resize_file(path_, size);  // sparse: nothing is written
  velmor::testing::LogCapture log;
  const auto settings = file_.Read();
  EXPECT_EQ(Rate(*settings), 44100.0);
  EXPECT_TRUE(log.Contains(Engine, Severity::Error, "Failed to read settings file: it is larger than 16 MiB"));
  ASSERT_TRUE(file_.Save(*settings));
  EXPECT_EQ(std::filesystem::file_size(backup_), size);
  EXPECT_EQ(Contents(path_), "{\n\t\"version\": 23\n}\n");
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheFileAsItWas) {
  Put(R"({"version": 23, "quantize": false})");
  const auto settings = file_.Read();
  // Attribute 6 has no name in the files.
  auto* column = static_cast<model::AssetListViewColumn*>(
      settings->AddChild(std::make_unique<model::AssetListViewColumn>()));
  column->Attribute().Set(library::AssetAttribute{6}, nullptr);
  EXPECT_FALSE(file_.Save(*settings));
  EXPECT_EQ(Contents(path_), R"({"version": 23, "quantize": false})");
  EXPECT_FALSE(filesystem::Exists(backup_));
}

}  // namespace
}  // namespace velmor::format
