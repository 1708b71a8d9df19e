#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/os/Files.h"
#include "velmor/os/System.h"

namespace velmor::os {
namespace {

TEST(System, VersionIsTheKernelReleasesMajorAndMinor) {
  utsname name{};
  ASSERT_EQ(uname(&name), 0);
  int major = 0;
  int minor = 0;
  ASSERT_TRUE(SystemVersion(major, minor));
  EXPECT_TRUE(std::string(name.release).starts_with(std::to_string(major) + "." + std::to_string(minor)));
  EXPECT_GT(major, 0);
}

TEST(System, ErrorTextsComeFromTheSystem) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
}

TEST(Files, RenameNoReplaceNeverReplaces) {
  const auto folder = testing::MakeTestFolder("rename");
  std::ofstream(folder / "a") << "a";
  std::ofstream(folder / "b") << "b";
  EXPECT_EQ(RenameNoReplace((folder / "a").string(), (folder / "b").string()), EEXIST);
  EXPECT_TRUE(std::filesystem::exists(folder / "a"));
  EXPECT_EQ(RenameNoReplace((folder / "a").string(), (folder / "c").string()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_EQ(RenameNoReplace((folder / "missing").string(), (folder / "d").string()), ENOENT);
}

TEST(Files, MountPointIsTheLongestMountHoldingThePath) {
  EXPECT_EQ(MountPointOf("/"), "/");
  const auto folder = testing::MakeTestFolder("mount");
  testing::ScopedMount mount(folder / "usb stick");  // a blank in the name is escaped in mountinfo
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string point = mount.Folder().string();
  EXPECT_EQ(MountPointOf(point), point);
  EXPECT_EQ(MountPointOf(point + "/Music/not yet.wav"), point);
  EXPECT_NE(MountPointOf(folder.string()), point);
  std::error_code ignored;
  std::filesystem::create_directory_symlink(mount.Folder(), folder / "link", ignored);
  EXPECT_EQ(MountPointOf((folder / "link" / "x").string()), point);
  std::ofstream(folder / "here") << "x";
  EXPECT_EQ(RenameNoReplace((folder / "here").string(), point + "/x"), EXDEV);
}

}  // namespace
}  // namespace velmor::os
