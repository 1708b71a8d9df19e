#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeOperation.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/FileRequests.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Library;
using Texts = std::vector<std::string>;

class FileRequestsTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name) {
    std::ofstream(folder / name) << "data";
    return (folder / name).string();
  }
  std::string Uri(const std::string& name) const { return UriTextOfPath((folder / name).string()); }

  fs::path folder = testing::MakeTestFolder("requests");
  testing::FakeOperation operation;
};

TEST(FileRequests, ExtensionsCompareLowerCasedWithoutTheDot) {
  const struct {
    std::string path;
    Texts extensions;
    bool valid;
  } cases[] = {{"/x/Track.FLAC", {"flac"}, true},    {"/x/README", {"flac", ""}, false},
               {"/x/a.tar.gz", {"gz"}, true},         {"/x/a.tar.gz", {"tar.gz"}, false},
               {"/x/a.flac", {"FLAC"}, false},        {"/x/a.mp3", {}, false}};
  for (const auto& c : cases) EXPECT_EQ(HasValidExtension(c.path, c.extensions), c.valid) << c.path;
}

TEST(FileRequests, SystemFileNamesIgnoreCase) {
  for (const char* name : {".DS_Store", "desktop.ini", "Desktop.ini", "Thumbs.db", "thumbs.db", "THUMBS.DB"}) {
    EXPECT_TRUE(IsSystemFileName(name)) << name;
  }
  for (const char* name : {"Thumbs.db.wav", "thumbs", "ds_store", ""}) EXPECT_FALSE(IsSystemFileName(name)) << name;
}

TEST(FileRequests, OnlyLocalFileUrisNamePaths) {
  EXPECT_EQ(PathOfUriText("file:///home/me/a%20b.wav"), "/home/me/a b.wav");
  EXPECT_EQ(PathOfUriText("file://localhost/x"), "/x");
  EXPECT_EQ(PathOfUriText("file://server/etc/passwd"), "");
  EXPECT_EQ(PathOfUriText("http://host/etc/passwd"), "");
  testing::LogCapture capture;
  EXPECT_EQ(PathOfUriText("no uri"), "");
  EXPECT_EQ(UriTextOfPath("/home/me/Mix %41.wav"), "file:///home/me/Mix%20%2541.wav");
}

TEST_F(FileRequestsTest, ConvertsOnlyExistingFiles) {
  const std::string file = Put("a b.wav");
  Texts paths{file, folder.string(), "file:///x.wav", (folder / "missing.wav").string()};
  work::ConvertFilePathsToFileUris(paths, operation.Context());
  EXPECT_EQ(paths, (Texts{Uri("a b.wav"), folder.string(), "file:///x.wav", (folder / "missing.wav").string()}));
  Texts cancelled{file};
  operation.cancelled = true;
  work::ConvertFilePathsToFileUris(cancelled, operation.Context());
  EXPECT_EQ(cancelled, Texts{file});
}

TEST_F(FileRequestsTest, SortsFoldersAndFilesWithValidExtensions) {
  Put("Track.MP3");
  Put("notes.txt");
  fs::create_directory(folder / "sub");
  fs::create_directory_symlink(folder / "sub", folder / "linked");
  const Texts uris{Uri("Track.MP3"), Uri("notes.txt"), Uri("sub"), Uri("missing.mp3"), Uri("linked"), "bad"};
  testing::LogCapture capture;
  const auto sorted = work::SortUrisIntoValidFilesAndDirectories(uris, {"mp3", "wav"}, operation.Context());
  EXPECT_EQ(sorted.files, Texts{Uri("Track.MP3")});
  EXPECT_EQ(sorted.directories, (Texts{Uri("sub"), Uri("linked")}));
  EXPECT_TRUE(work::SortUrisIntoValidFilesAndDirectories(uris, {}, operation.Context()).files.empty());
}

TEST_F(FileRequestsTest, MeasuresSizesUntilCancelled) {
  Put("a");
  const Texts uris{Uri("a"), Uri("missing")};
  testing::LogCapture capture;
  const auto sizes = work::GetFileSizes(uris, operation.Context());
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].uri, Uri("a"));
  EXPECT_EQ(sizes[0].size, 4u);
  EXPECT_EQ(sizes[1].size, 0u);
  operation.cancelled = true;
  EXPECT_TRUE(work::GetFileSizes(uris, operation.Context()).empty());
}

TEST_F(FileRequestsTest, TrashReportsMissingFilesAndUnhandledItems) {
  Put("a");
  Put("b");
  testing::LogCapture capture;
  EXPECT_FALSE(work::MoveFileUrisToTrash({Uri("a"), Uri("missing"), Uri("b")}, operation.Context()));
  EXPECT_EQ(capture.Messages(Library), Texts{"Could not send file \"" + (folder / "missing").string() +
                                             "\" to the trash because it does not exist"});
  EXPECT_FALSE(fs::exists(folder / "a"));
  EXPECT_FALSE(fs::exists(folder / "b"));
  EXPECT_TRUE(work::MoveFileUrisToTrash({}, operation.Context()));
  Put("c");
  operation.cancelled = true;
  EXPECT_FALSE(work::MoveFileUrisToTrash({Uri("c")}, operation.Context()));  // not handled
  EXPECT_TRUE(fs::exists(folder / "c"));
}

}  // namespace
}  // namespace velmor::filesystem
