#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/DirectoryListing.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Filesystem;
using Paths = std::vector<std::string>;

class DirectoryListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.wav", "b.WAV", "c.mp3", ".hidden.wav"}) std::ofstream(folder / name) << "x";
    for (const char* name : {"d.wav", ".git", "sub"}) fs::create_directory(folder / name);
    fs::create_directory_symlink(folder / "sub", folder / "linked");
    fs::create_symlink(folder / "loop", folder / "loop");
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }
  static Paths Sorted(Paths paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  DirectoryContents List(int kinds, const std::string& pattern,
                         ConversionPolicy policy = ConversionPolicy::Stop) const {
    DirectoryContentsOptions options;
    options.kinds = kinds;
    options.pattern = pattern;
    options.conversionPolicy = policy;
    return GetDirectoryContents(folder.string(), options);
  }

  fs::path folder = testing::MakeTestFolder("listing");
};

TEST_F(DirectoryListingTest, ListsByKindAndWholeNamePattern) {
  testing::LogCapture capture;
  const DirectoryContents wav = List(DirectoryContentsOptions::kFiles, R"(.*\.wav)");
  EXPECT_EQ(wav.status, Status::Success);
  EXPECT_EQ(Sorted(wav.files), (Paths{In(".hidden.wav"), In("a.wav")}));
  EXPECT_TRUE(wav.folders.empty());
  const DirectoryContents visibleFolders = List(DirectoryContentsOptions::kFolders, "^(?![.]).*");
  EXPECT_EQ(Sorted(visibleFolders.folders), (Paths{In("d.wav"), In("linked"), In("sub")}));
  const DirectoryContents all = List(DirectoryContentsOptions::kFiles | DirectoryContentsOptions::kFolders, "");
  EXPECT_EQ(all.files.size() + all.folders.size(), 4u + 4u);
  // The link loop has no status: it is logged and left out.
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "Failed to get status: generic:" + std::to_string(ELOOP)));
}

TEST_F(DirectoryListingTest, MissingFoldersFilesAndBadInput) {
  testing::LogCapture capture;
  EXPECT_EQ(GetDirectoryContents(In("missing"), {}).status, Status::NotFound);
  EXPECT_EQ(GetDirectoryContents(In("a.wav"), {}).status, Status::NotFound);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(GetDirectoryContents("", {}).status, Status::InvalidArgument);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "The path \"\"is not a directory"));
  DirectoryContentsOptions badPattern;
  badPattern.pattern = "([";
  EXPECT_EQ(GetDirectoryContents(folder.string(), badPattern).status, Status::InvalidArgument);
}

TEST_F(DirectoryListingTest, CancelStopsBeforeTheFirstEntry) {
  DirectoryContentsOptions options;
  options.cancelQuery = [] { return true; };
  const DirectoryContents contents = GetDirectoryContents(folder.string(), options);
  EXPECT_EQ(contents.status, Status::Aborted);
  EXPECT_TRUE(contents.files.empty() && contents.folders.empty());
}

TEST_F(DirectoryListingTest, NamesThatAreNotUtf8FollowThePolicy) {
  const std::string badName = "bad\xFF.wav";
  std::ofstream(folder / badName) << "x";
  const DirectoryContents kept = List(DirectoryContentsOptions::kFiles, "", ConversionPolicy::Keep);
  EXPECT_EQ(kept.status, Status::Success);
  EXPECT_EQ(kept.unconvertibleFiles, std::vector<fs::path>{folder / badName});
  EXPECT_EQ(kept.files.size(), 4u);

  testing::LogCapture capture;
  EXPECT_EQ(List(DirectoryContentsOptions::kFiles, "", ConversionPolicy::Stop).status, Status::DeviceError);
  EXPECT_EQ(List(DirectoryContentsOptions::kFiles, ".*", ConversionPolicy::Stop).status, Status::DeviceError);
  const DirectoryContents skipped = List(DirectoryContentsOptions::kFiles, "", ConversionPolicy::Skip);
  EXPECT_EQ(skipped.status, Status::Success);
  EXPECT_EQ(skipped.files.size(), 4u);
  EXPECT_TRUE(skipped.unconvertibleFiles.empty());
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Failed to convert child path to UTF-8: Error " + std::to_string(EILSEQ) +
                                   " occurred converting UTF-8 to UTF-16.."));  // the converter's text and "."
  Paths list{"kept"};
  EXPECT_FALSE(ListFiles(list, folder.string(), ""));
  EXPECT_EQ(list, Paths{"kept"});
}

TEST_F(DirectoryListingTest, ShortFormsAppendOrLeaveTheListAlone) {
  Paths list{"first"};
  EXPECT_TRUE(ListFiles(list, folder.string(), R"(.*\.mp3)"));
  EXPECT_EQ(list, (Paths{"first", In("c.mp3")}));
  EXPECT_FALSE(ListDirectories(list, In("missing"), ""));
  EXPECT_EQ(list, (Paths{"first", In("c.mp3")}));
  Paths folders;
  EXPECT_TRUE(ListDirectories(folders, folder.string(), "^(?![.]).*"));
  EXPECT_EQ(Sorted(folders), (Paths{In("d.wav"), In("linked"), In("sub")}));
}

TEST_F(DirectoryListingTest, UnreadableFolderReportsAccessDenied) {
  fs::create_directory(folder / "locked");
  ::chmod(In("locked").c_str(), 0);
  if (::access(In("locked").c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not bind this user (root)";
  testing::LogCapture capture;
  EXPECT_EQ(GetDirectoryContents(In("locked"), {}).status, Status::AccessDenied);
}

}  // namespace
}  // namespace velmor::filesystem
