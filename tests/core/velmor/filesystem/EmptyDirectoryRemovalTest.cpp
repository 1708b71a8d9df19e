#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeOperation.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/EmptyDirectoryRemoval.h"
#include "velmor/filesystem/FileRequests.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using Status = RemoveEmptyDirectoriesResult::Status;
using Texts = std::vector<std::string>;

class EmptyDirectoryRemovalTest : public ::testing::Test {
 protected:
  void Put(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  static std::string Uri(const fs::path& path) { return UriTextOfPath(path.string()); }
  RemoveEmptyDirectoriesResult Remove(const Texts& uris) {
    return work::RemoveEmptyDirectories(uris, operation.Context());
  }

  fs::path folder = testing::MakeTestFolder("removal");
  testing::FakeOperation operation;
};

TEST_F(EmptyDirectoryRemovalTest, RemovesEmptyTreesDeepestFirst) {
  fs::create_directories(folder / "A/B/C");
  fs::create_directories(folder / "A/D");
  const auto result = Remove({Uri(folder / "A")});
  EXPECT_EQ(result.status, Status::AllRemoved);
  EXPECT_TRUE(result.nonEmptyDirectoryUris.empty() && result.failedDirectoryUris.empty());
  EXPECT_FALSE(fs::exists(folder / "A"));
  EXPECT_EQ(Remove({}).status, Status::AllRemoved);
  EXPECT_EQ(Remove({Uri(folder / "missing")}).status, Status::AllRemoved);
}

TEST_F(EmptyDirectoryRemovalTest, FoldersWithContentStayAndAreReported) {
  Put(folder / "A/B/track.wav");
  Put(folder / "A/E/desktop.ini");
  Put(folder / "A/E/.DS_Store");
  Put(folder / "A/F/desktop.ini");
  Put(folder / "A/F/cover.jpg");
  const auto result = Remove({Uri(folder / "A")});
  EXPECT_EQ(result.status, Status::SomeNotEmpty);
  EXPECT_FALSE(fs::exists(folder / "A/E"));
  EXPECT_TRUE(fs::exists(folder / "A/F/desktop.ini"));
  Texts nonEmpty = result.nonEmptyDirectoryUris;
  ASSERT_EQ(nonEmpty.size(), 3u);
  EXPECT_EQ(nonEmpty.back(), Uri(folder / "A"));  // children before their parent
  nonEmpty.pop_back();
  std::sort(nonEmpty.begin(), nonEmpty.end());
  EXPECT_EQ(nonEmpty, (Texts{Uri(folder / "A/B"), Uri(folder / "A/F")}));
}

TEST_F(EmptyDirectoryRemovalTest, HiddenSubfoldersAndFilesGivenAsFoldersAreErrors) {
  fs::create_directories(folder / "A/.git");
  Put(folder / "file.wav");
  const auto result = Remove({Uri(folder / "A"), Uri(folder / "file.wav")});
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_TRUE(fs::exists(folder / "A/.git"));
  Texts failed = result.failedDirectoryUris;
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (Texts{Uri(folder / "A"), Uri(folder / "file.wav")}));
}

TEST_F(EmptyDirectoryRemovalTest, SymbolicLinksAreContentAndNeverFollowed) {
  fs::create_directories(folder / "outside/empty");
  fs::create_directories(folder / "A/B");
  fs::create_directory_symlink(folder / "outside", folder / "A/B/link");
  fs::create_directories(folder / "A/loop");
  fs::create_directory_symlink(folder / "A/loop", folder / "A/loop/self");
  fs::create_directory_symlink(folder / "outside", folder / "rootlink");
  const auto result = Remove({Uri(folder / "A"), Uri(folder / "rootlink")});
  EXPECT_EQ(result.status, Status::SomeNotEmpty);
  EXPECT_TRUE(fs::exists(folder / "outside/empty"));
  EXPECT_TRUE(fs::is_symlink(folder / "A/B/link"));
  EXPECT_TRUE(fs::is_symlink(folder / "A/loop/self"));
  EXPECT_TRUE(fs::is_symlink(folder / "rootlink"));
  EXPECT_TRUE(result.failedDirectoryUris.empty());
}

TEST_F(EmptyDirectoryRemovalTest, CancellationStopsTheWork) {
  fs::create_directories(folder / "A/B");
  operation.cancelled = true;
  Remove({Uri(folder / "A")});
  EXPECT_TRUE(fs::exists(folder / "A/B"));
}

TEST_F(EmptyDirectoryRemovalTest, ReadOnlyFileSystemKeepsItsFolders) {
  testing::ScopedMount mount(folder / "readonly");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  fs::create_directories(mount.Folder() / "A/B");
  Put(mount.Folder() / "C/thumbs.db");
  ASSERT_TRUE(mount.RemountReadOnly());
  const auto result = Remove({Uri(mount.Folder() / "A"), Uri(mount.Folder() / "C")});
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_TRUE(fs::exists(mount.Folder() / "A/B"));
  EXPECT_TRUE(fs::exists(mount.Folder() / "C/thumbs.db"));
  EXPECT_EQ(result.failedDirectoryUris, Texts{Uri(mount.Folder() / "A/B")});
  Texts nonEmpty = result.nonEmptyDirectoryUris;  // A still holds B; C keeps its system file
  std::sort(nonEmpty.begin(), nonEmpty.end());
  EXPECT_EQ(nonEmpty, (Texts{Uri(mount.Folder() / "A"), Uri(mount.Folder() / "C")}));
}

}  // namespace
}  // namespace velmor::filesystem
