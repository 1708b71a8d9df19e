#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/ProjectBackups.h"
#include "support/TestFolders.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void Touch(const fs::path& path) { std::ofstream(path) << "old"; }

std::string Backup(const std::string& project, const std::string& time, const std::string& stamp) {
  return project + " - Backup " + time + " (" + stamp + ").zod";
}

class ProjectBackupsTest : public ::testing::Test {
 protected:
  ProjectBackupsTest() {
    folder = testing::MakeTestFolder("backups");
    sharedBackups = fs::path(GetApplicationDataDirectory()) / "Project Backups";
    fs::remove_all(sharedBackups);
  }

  fs::path folder;
  fs::path sharedBackups;
};

TEST_F(ProjectBackupsTest, SameContentReplacesItsBackupAndStampsAreFnv1a) {
  const std::string song = (folder / "Song.zod").string();
  WriteProjectBackup(song, "abc");
  WriteProjectBackup(song, "abc");
  WriteProjectBackup(song, "");
  const std::set<std::string> names = Names(sharedBackups);
  ASSERT_EQ(names.size(), 2u) << "one backup per distinct content";
  const auto hasStamp = [&names](const std::string& stamp) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return IsProjectBackupName(name) && name.starts_with("Song - Backup ") && name.ends_with("(" + stamp + ").zod");
    });
  };
  EXPECT_TRUE(hasStamp("e71fa2190541574b"));
  EXPECT_TRUE(hasStamp("cbf29ce484222325"));
  EXPECT_EQ(GetProjectBackupTimestamp().size(), 19u);
}

TEST_F(ProjectBackupsTest, PruningKeepsTheNineNewestOfTheProjectOnly) {
  const fs::path backups = folder / "Project Backups";
  fs::create_directories(backups);
  for (int day = 10; day < 22; ++day) {
    Touch(backups / Backup("Song", "2021-03-" + std::to_string(day) + " 17-05-09", "00000000000000" + std::to_string(day)));
  }
  const std::string others[] = {
      Backup("Song 2", "2001-01-01 00-00-00", "0000000000000001"),
      Backup("Song", "2001-01-01 00-00-00", "00000000000000AB"),  // upper case: not a backup
      Backup("Song", "2001-01-01 00-00-00", "0000000000000001") + ".bak",
      "notes.txt",
  };
  for (const std::string& name : others) Touch(backups / name);

  PruneProjectBackups(backups.string(), "Song", "0000000000000021");
  std::set<std::string> expected(std::begin(others), std::end(others));
  for (int day = 12; day < 21; ++day) {
    expected.insert(Backup("Song", "2021-03-" + std::to_string(day) + " 17-05-09", "00000000000000" + std::to_string(day)));
  }
  EXPECT_EQ(Names(backups), expected) << "the same stamp (day 21) and the two oldest went";
}

TEST_F(ProjectBackupsTest, ProjectFoldersKeepTheirOwnBackupsAndNamesCutAtTheFirstBackup) {
  fs::create_directories(folder / "Rudeda Dozuvev Eruv");
  WriteProjectBackup((folder / "Song.backup.zod").string(), "text");
  const std::set<std::string> own = Names(folder / "Project Backups");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(own.begin()->starts_with("Song.backup - Backup ")) << "only the last extension goes";

  // A project named like a backup never matches its own backups.
  const std::string earlier = Backup("Mix - Backup take", "2001-01-01 00-00-00", "e71fa2190541574b");
  Touch(folder / "Project Backups" / earlier);
  WriteProjectBackup((folder / "Mix - Backup take.zod").string(), "abc");
  EXPECT_TRUE(Names(folder / "Project Backups").contains(earlier));
  EXPECT_EQ(Names(folder / "Project Backups").size(), 3u);

  const fs::path loose = testing::MakeTestFolder("loose");
  fs::create_directories(loose / "Project Backups");
  WriteProjectBackup((loose / "Loose.wav").string(), "x");
  EXPECT_TRUE(Names(loose / "Project Backups").empty()) << "outside a project folder: the shared folder";
  ASSERT_EQ(Names(sharedBackups).size(), 1u);
  EXPECT_TRUE(Names(sharedBackups).begin()->ends_with(").zod")) << "always .zod";
}

}  // namespace
}  // namespace velmor::tidewheel
