#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/LogCapture.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/SystemFunctions.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Filesystem;

class SystemFunctionsTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name) {
    std::ofstream(folder / name) << "x";
    return (folder / name).string();
  }
  fs::path folder = testing::MakeTestFolder("system");
};

TEST_F(SystemFunctionsTest, ErrorTexts) {
  EXPECT_EQ(GetWindowsErrorText(EACCES), "Permission denied");
  EXPECT_EQ(GetWindowsErrorText(99999), "Unknown Windows error, code = 99999");
}

TEST_F(SystemFunctionsTest, HiddenMeansANameThatBeginsWithADot) {
  std::string error;
  EXPECT_TRUE(IsHidden(Put(".hidden"), error));
  EXPECT_FALSE(IsHidden(Put("shown"), error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(IsHidden((folder / "missing").string(), error));
  EXPECT_EQ(error, "No such file or directory");
  error.clear();
  EXPECT_FALSE(IsHidden("bad\xFF", error));
  EXPECT_TRUE(error.starts_with("Failed to convert path 'bad\xFF' to UTF-16: Error "));
  testing::LogCapture capture;
  EXPECT_FALSE(IsHidden((folder / "missing").string()));
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "No such file or directory"));

  error.clear();
  EXPECT_TRUE(SetHidden((folder / ".hidden").string(), error));
  EXPECT_FALSE(SetHidden((folder / "shown").string(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::exists(folder / "shown"));
}

TEST_F(SystemFunctionsTest, AccessChecksHonourReadOnlyFiles) {
  const std::string file = Put("a");
  EXPECT_TRUE(IsReadable(file));
  EXPECT_TRUE(IsWritable(file));
  ::chmod(file.c_str(), 0444);
  EXPECT_FALSE(IsWritable(file));  // also for root
  EXPECT_TRUE(IsWritable(folder.string()));
  EXPECT_FALSE(IsReadable((folder / "missing").string()));
  EXPECT_FALSE(IsWritable((folder / "missing").string()));
}

TEST_F(SystemFunctionsTest, FolderIconGoesIntoTheDesktopEntry) {
  const std::string entry = (folder / ".directory").string();
  EXPECT_TRUE(SetFolderIcon(folder.string(), "/icons/velmor.png"));
  EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nIcon=/icons/velmor.png\n");
  EXPECT_FALSE(SetFolderIcon(folder.string(), "/icons/x.png\nExec=evil"));
  EXPECT_FALSE(SetFolderIcon((folder / "missing").string(), "/icons/velmor.png"));
  EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nIcon=/icons/velmor.png\n");
}

TEST_F(SystemFunctionsTest, FolderIconChangesOnlyTheIconOfAnExistingEntry) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"[Desktop Entry]\nName=Beats\nIcon = old.png\nIcon[de]=alt.png\n\n[X-View]\nIcon=keep\n",
       "[Desktop Entry]\nName=Beats\nIcon=/i.png\nIcon[de]=alt.png\n\n[X-View]\nIcon=keep\n"},
      {"# by hand\r\n[Desktop Entry]\r\nName=A\r\nIcon=old\r\n", "# by hand\r\n[Desktop Entry]\r\nName=A\r\nIcon=/i.png\r\n"},
      {"[Desktop Entry]\nName=A\n[X-View]\nIcon=keep", "[Desktop Entry]\nIcon=/i.png\nName=A\n[X-View]\nIcon=keep\n"},
      {"[X-View]\nIcon=keep\n", "[Desktop Entry]\nIcon=/i.png\n[X-View]\nIcon=keep\n"},
      {"", "[Desktop Entry]\nIcon=/i.png\n"},
  };
  const std::string entry = (folder / ".directory").string();
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFile(entry, c.before));
    ::chmod(entry.c_str(), 0640);
    EXPECT_TRUE(SetFolderIcon(folder.string(), "/i.png"));
    EXPECT_EQ(ReadFile(entry), c.after) << c.before;
    struct stat info {};
    ::stat(entry.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SystemFunctionsTest, RecycleBinIsTheTrashAndNeverDeletes) {
  const std::string file = Put("Mix %41.wav");
  ASSERT_TRUE(SendToRecycleBin(file));
  EXPECT_FALSE(fs::exists(file));
  const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
  EXPECT_TRUE(fs::exists(trash / "files" / "Mix %41.wav"));
  EXPECT_TRUE(fs::exists(trash / "info" / "Mix %41.wav.trashinfo"));

  testing::LogCapture capture;
  const std::string missing = (folder / "missing").string();
  EXPECT_FALSE(SendToRecycleBin(missing));
  EXPECT_EQ(capture.Messages(Filesystem, Severity::Warning).size(), 1u);

  testing::ScopedMount mount(folder / "readonly");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string stuck = (mount.Folder() / "a.wav").string();
  std::ofstream(stuck) << "x";
  ASSERT_TRUE(mount.RemountReadOnly());
  EXPECT_FALSE(SendToRecycleBin(stuck));
  EXPECT_TRUE(fs::exists(stuck));
}

TEST_F(SystemFunctionsTest, TrashOnAnotherMountUsesThatMountsTrash) {
  testing::ScopedMount mount(folder / "stick");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string file = (mount.Folder() / "a.wav").string();
  std::ofstream(file) << "x";
  ASSERT_TRUE(SendToRecycleBin(file));
  EXPECT_FALSE(fs::exists(file));
  bool found = false;
  for (const auto& entry : fs::recursive_directory_iterator(mount.Folder())) {
    found = found || (entry.path().filename() == "a.wav" && entry.path().parent_path().filename() == "files");
  }
  EXPECT_TRUE(found);
}

TEST_F(SystemFunctionsTest, RevealFailsForAMissingItem) {
  EXPECT_FALSE(RevealInExplorer((folder / "missing").string()));
  EXPECT_FALSE(RevealInExplorer("bad\xFF"));
}

}  // namespace
}  // namespace velmor::filesystem
