#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeOperation.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/DirectoryWalk.h"
#include "velmor/filesystem/FileRequests.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct Delivery {
  std::string root;
  std::string folder;
  Texts files;
  std::vector<std::uint64_t> sizes;
};

class DirectoryWalkTest : public ::testing::Test {
 protected:
  void Put(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static std::string Uri(const fs::path& path) { return UriTextOfPath(path.string()); }

  // Runs the walk to its end the way the controller does, one batch after another.
  bool Walk(DirectoryWalk& walk, const std::function<void()>& betweenBatches = {}) {
    while (true) {
      if (const auto end = walk.Advance()) return *end;
      FileUriBatch batch = walk.ReadBatch(operation.Context());
      const Delivery delivery{walk.Root(), walk.CurrentFolder(), batch.files, batch.sizes};
      walk.Accept(batch);
      if (!delivery.files.empty()) deliveries.push_back(delivery);
      if (betweenBatches) betweenBatches();
    }
  }

  fs::path folder = testing::MakeTestFolder("walk");
  testing::FakeOperation operation;
  std::vector<Delivery> deliveries;
};

TEST_F(DirectoryWalkTest, DeliversBatchesOfFiftyFromOneFolder) {
  for (int i = 0; i < 120; ++i) Put(folder / "A" / (std::to_string(i) + ".wav"));
  DirectoryWalk walk({Uri(folder / "A")}, false, TakeEveryEntry());
  EXPECT_TRUE(Walk(walk));
  ASSERT_EQ(deliveries.size(), 3u);
  EXPECT_EQ(deliveries[0].files.size(), 50u);
  EXPECT_EQ(deliveries[1].files.size(), 50u);
  EXPECT_EQ(deliveries[2].files.size(), 20u);
  for (const auto& d : deliveries) EXPECT_EQ(d.folder, Uri(folder / "A"));
}

TEST_F(DirectoryWalkTest, WalksBreadthFirstWithoutFollowingFolderLinks) {
  Put(folder / "R/sub/deep/d.wav");
  Put(folder / "R/sub/s.wav", "12345");
  Put(folder / "outside/o.wav");
  fs::create_directory_symlink(folder / "outside", folder / "R/linked");
  fs::create_directory_symlink(folder / "R", folder / "R/sub/loop");
  fs::create_symlink(folder / "outside/o.wav", folder / "R/sub/deep/filelink.wav");
  Put(folder / "second/z.wav");
  DirectoryWalk walk({Uri(folder / "R"), Uri(folder / "not a folder"), Uri(folder / "second")}, true,
                     TakeEveryEntry());
  EXPECT_TRUE(Walk(walk));
  ASSERT_EQ(deliveries.size(), 3u);  // the root itself holds no files
  EXPECT_EQ(deliveries[0].root, Uri(folder / "R"));
  EXPECT_EQ(deliveries[0].folder, Uri(folder / "R/sub"));
  EXPECT_EQ(deliveries[0].files, Texts{Uri(folder / "R/sub/s.wav")});
  EXPECT_EQ(deliveries[0].sizes, std::vector<std::uint64_t>{5});
  EXPECT_EQ(deliveries[1].folder, Uri(folder / "R/sub/deep"));
  Texts deep = deliveries[1].files;
  std::sort(deep.begin(), deep.end());
  EXPECT_EQ(deep, (Texts{Uri(folder / "R/sub/deep/d.wav"), Uri(folder / "R/sub/deep/filelink.wav")}));
  EXPECT_EQ(deliveries[2].root, Uri(folder / "second"));
}

TEST_F(DirectoryWalkTest, ExtensionFilterSkipsHiddenEntries) {
  Put(folder / "R/a.MP3");
  Put(folder / "R/b.txt");
  Put(folder / "R/.c.mp3");
  Put(folder / "R/.hidden/d.mp3");
  DirectoryWalk walk({Uri(folder / "R")}, false, TakeVisibleEntriesWithExtensions({"mp3"}));
  EXPECT_TRUE(Walk(walk));
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].files, Texts{Uri(folder / "R/a.MP3")});
}

TEST_F(DirectoryWalkTest, AFolderThatCannotBeOpenedIsLeftOutAndTheWalkGoesOn) {
  Put(folder / "R/a.wav");
  Put(folder / "R/gone/b.wav");
  Put(folder / "R/kept/c.wav");
  Put(folder / "S/d.wav");
  DirectoryWalk walk({Uri(folder / "R"), Uri(folder / "S")}, false, TakeEveryEntry());
  testing::LogCapture capture;
  EXPECT_FALSE(Walk(walk, [&] { fs::remove_all(folder / "R/gone"); }));
  ASSERT_EQ(deliveries.size(), 3u);
  EXPECT_EQ(deliveries[1].folder, Uri(folder / "R/kept"));
  EXPECT_EQ(deliveries[2].folder, Uri(folder / "S"));
  EXPECT_EQ(capture.Messages(logging::channel::Library).size(), 1u);

  DirectoryWalk empty({}, false, TakeEveryEntry());
  EXPECT_EQ(empty.Advance(), std::optional<bool>(true));
}

TEST_F(DirectoryWalkTest, CancelledBatchReadsNothing) {
  Put(folder / "R/a.wav");
  DirectoryWalk walk({Uri(folder / "R")}, false, TakeEveryEntry());
  ASSERT_FALSE(walk.Advance());
  operation.cancelled = true;
  EXPECT_TRUE(walk.ReadBatch(operation.Context()).files.empty());
}

}  // namespace
}  // namespace velmor::filesystem
