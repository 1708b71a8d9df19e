#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/Folders.h"

namespace velmor::filesystem {
namespace {

TEST(Folders, ApplicationFoldersLieInTheVendorFolder) {
  const std::string data = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(GetSystemDrive(), "/");
  EXPECT_EQ(GetApplicationDataFolder("Velmor Duvire"), data + "/Velmor/Velmor Duvire");
  EXPECT_EQ(GetLibraryFolder(), data + "/Velmor/Library");
  EXPECT_EQ(GetKnownFolderPath(os::KnownFolder::Music), std::string(std::getenv("HOME")) + "/Music");
}

TEST(Folders, VelmorFolderFollowsTheFileSystemOfThePath) {
  const auto folder = testing::MakeTestFolder("drives");
  const std::string music = (folder / "Music").string();
  EXPECT_EQ(GetVelmorFolderForPath((folder / "Music/a.wav").string(), music), music + "/_Velmor_");
  EXPECT_EQ(GetVelmorFolderForPath("relative.wav", music), music + "/_Velmor_");
  EXPECT_EQ(GetVelmorFolderForPath("/usr/share/x.wav", ""), "");  // never "/_Velmor_"
  EXPECT_EQ(GetVelmorFolderForPath("", music), "");
  EXPECT_EQ(GetVelmorFolderForPath(std::string(std::getenv("HOME")) + "/a.wav"),
            std::string(std::getenv("HOME")) + "/Music/_Velmor_");
  testing::ScopedMount mount(folder / "stick");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string stick = mount.Folder().string();
  EXPECT_EQ(GetVelmorFolderForPath(stick + "/Tracks/x.wav", music), stick + "/_Velmor_");
  EXPECT_EQ(GetVelmorFolderForPath(stick + "/Tracks/x.wav", ""), stick + "/_Velmor_");
  EXPECT_EQ(GetVelmorFolderForPath((folder / "a.wav").string(), stick + "/Music"), stick + "/Music/_Velmor_");
}

}  // namespace
}  // namespace velmor::filesystem
