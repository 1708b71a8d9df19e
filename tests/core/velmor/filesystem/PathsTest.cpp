#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/Paths.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Filesystem;

const std::string kNotUtf8 = "bad\xFF name";

TEST(Paths, OnlyValidUtf8BecomesAPath) {
  testing::LogCapture capture;
  EXPECT_FALSE(ToPath(""));
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_FALSE(ToPath(kNotUtf8));
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Failed to convert path '" + kNotUtf8 + "' to boost path: Error " +
                                   std::to_string(EILSEQ) + " occurred converting UTF-8 to UTF-16."));
  EXPECT_FALSE(ToPath(std::string("a\0b", 3)));
  EXPECT_EQ(ToPath("/m/\xC3\xA9.wav")->string(), "/m/\xC3\xA9.wav");
}

TEST(Paths, NameAccessors) {
  EXPECT_EQ(GetFilename("/m/a.b.wav"), "a.b.wav");
  EXPECT_EQ(GetStem("/m/a.b.wav"), "a.b");
  EXPECT_EQ(GetExtension("/m/a.b.wav"), ".wav");
  EXPECT_EQ(GetExtension("/m/README"), "");
  EXPECT_EQ(GetParentPath("/m/a.b.wav"), "/m");
  EXPECT_EQ(GetFilename("/m/back\\slash.wav"), "back\\slash.wav");
  EXPECT_EQ(GetFilename(kNotUtf8), "");
  EXPECT_EQ(ToGenericPath("/a/./b"), "/a/./b");
}

TEST(Paths, JoinInsertsOneSeparatorAndSkipsEmptyParts) {
  const struct {
    std::vector<std::string> parts;
    std::string joined;
  } cases[] = {{{"/home", "Music", "a.wav"}, "/home/Music/a.wav"},
               {{"/home/", "", "x"}, "/home/x"},
               {{"a", "/b"}, "a/b"},
               {{"", "x"}, "x"},
               {{}, ""},
               {{"a", kNotUtf8}, ""}};
  for (const auto& c : cases) EXPECT_EQ(Join(c.parts), c.joined);
}

TEST(Paths, UriToPathDecodesOnlyFileUris) {
  const std::string cwd = fs::current_path().generic_string();
  const struct {
    std::string text;
    std::string path;
  } cases[] = {{"file:///home/My%20Music/a.wav", "/home/My Music/a.wav"},
               {"file://localhost/x/", "/x"},
               {"file:/x/./y/../z", "/x/z"},
               {"file://server/share/x", ""},
               {"x-app://host/x", ""},
               {"FILE:///x", ""},
               {"file:///bad%FF", ""},
               {"Mix %41.wav", cwd + "/Mix %41.wav"},
               {"/music/100% Pure.wav", "/music/100% Pure.wav"},
               {"/a/./b/../c/", "/a/c"}};
  for (const auto& c : cases) EXPECT_EQ(UriToPath(c.text), c.path) << c.text;
  EXPECT_EQ(UrlDecode("a%20b%zz"), "a b%zz");
}

TEST(Paths, UriToPathReadsLongTextsWithoutExhaustingTheStack) {
  const std::string longName(1 << 20, 'a');
  EXPECT_EQ(UriToPath("file:///" + longName), "/" + longName);
  EXPECT_EQ(UriToPath("file:///C:/" + longName), fs::current_path().generic_string() + "/C:/" + longName);
  EXPECT_EQ(UriToPath(longName + ":x"), "");
  // A line break after the scheme or drive makes the text a plain path, as it always did.
  EXPECT_EQ(UriToPath("/x:\nb"), "/x:\nb");
  EXPECT_EQ(UriToPath("ab:\nc"), fs::current_path().generic_string() + "/ab:\nc");
}

class PathsOnDisk : public ::testing::Test {
 protected:
  fs::path folder = testing::MakeTestFolder("paths");
};

TEST_F(PathsOnDisk, FolderNameOfAFileNamesItsFolder) {
  fs::create_directories(folder / "Music");
  std::ofstream(folder / "Music" / "a.wav") << "x";
  testing::LogCapture capture;
  EXPECT_EQ(GetFolderName((folder / "Music/").string()), "Music");
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(GetFolderName((folder / "Music" / "a.wav").string()), "Music");
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "GetFolderName called on a file (not folder) path: '" +
                                   (folder / "Music" / "a.wav").string()));
  EXPECT_EQ(GetFolderName((folder / "missing").string()), "");
}

TEST_F(PathsOnDisk, RelativePathsAndTheirFailure) {
  EXPECT_EQ(GetRelativePath((folder / "A/").string(), (folder / "A/b/c.wav").string()), "b/c.wav");
  EXPECT_EQ(GetRelativePath((folder / "A/b").string(), (folder / "A/c").string()), "../c");
  fs::create_directory_symlink(folder / "loop", folder / "loop");
  testing::LogCapture capture;
  testing::ErrorHookRecorder hook;
  const std::string base = (folder / "loop" / "x").string();
  EXPECT_EQ(GetRelativePath(base, "/a/b"), "/a/b");
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Error,
                               "Failed to find a relative path for '/a/b' over '" + base + "'"));
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(PathsOnDisk, DrivesAreMountPoints) {
  EXPECT_EQ(GetDrive("relative/x"), "");
  EXPECT_EQ(StripDrive("relative/x"), "relative/x");
  EXPECT_TRUE(IsAbsolute("/x"));
  EXPECT_FALSE(IsAbsolute("x"));
  EXPECT_TRUE(IsRootPath("/"));
  EXPECT_FALSE(IsRootPath(folder.string() + "/not/mounted"));
  testing::ScopedMount mount(folder / "drive");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string drive = mount.Folder().string();
  EXPECT_EQ(GetDrive(drive + "/Music/a.wav"), drive);
  EXPECT_EQ(StripDrive(drive + "/Music/a.wav"), "/Music/a.wav");
  EXPECT_EQ(StripDrive(drive), "");
  EXPECT_TRUE(IsRootPath(drive));
  EXPECT_TRUE(IsRootPath(drive + "/"));
  EXPECT_FALSE(IsRootPath(drive + "/Music"));
}

}  // namespace
}  // namespace velmor::filesystem
