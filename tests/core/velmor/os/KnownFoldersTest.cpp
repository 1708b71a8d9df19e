#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestFolders.h"
#include "velmor/os/KnownFolders.h"

namespace velmor::os {
namespace {

// Points XDG_CONFIG_HOME at a folder holding the given user-dirs.dirs for one test.
class KnownFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("XDG_CONFIG_HOME");
    config_ = testing::MakeTestFolder("config");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    home_ = std::getenv("HOME");
  }
  void TearDown() override { setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }

  void WriteUserDirs(const std::string& text) { std::ofstream(config_ / "user-dirs.dirs") << text; }

  std::string saved_;
  std::filesystem::path config_;
  std::string home_;
};

TEST_F(KnownFoldersTest, UserDirsEntriesWinOverDefaults) {
  WriteUserDirs("# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes/\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\n"
                "XDG_DOWNLOAD_DIR=\"$HOME\"\nXDG_VIDEOS_DIR=\"relative\"\n");
  EXPECT_EQ(KnownFolderPath(KnownFolder::Music), home_ + "/Tunes");
  EXPECT_EQ(KnownFolderPath(KnownFolder::Desktop), "/srv/desk");
  EXPECT_EQ(KnownFolderPath(KnownFolder::Downloads), home_ + "/Downloads");  // disabled entry
  EXPECT_EQ(KnownFolderPath(KnownFolder::Videos), home_ + "/Videos");        // invalid entry
  EXPECT_EQ(KnownFolderPath(KnownFolder::Documents), home_ + "/Documents");
  EXPECT_EQ(KnownFolderPath(KnownFolder::RoamingApplicationData), config_.string());
  EXPECT_EQ(KnownFolderPath(KnownFolder::LocalApplicationData), LocalApplicationDataFolder());
}

TEST_F(KnownFoldersTest, MusicFolderIsNeverEmptyWithoutUserDirs) {
  EXPECT_EQ(KnownFolderPath(KnownFolder::Music), home_ + "/Music");
}

}  // namespace
}  // namespace velmor::os
