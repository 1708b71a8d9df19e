#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/OperationTestSupport.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/FileSystemOperationController.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using thread::testing::DrainUntil;
using thread::testing::FixedWorkers;

class FileSystemOperationControllerTest : public ::testing::Test {
 protected:
  void Put(const fs::path& path, const std::string& text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static std::string Uri(const fs::path& path) { return UriTextOfPath(path.string()); }
  // Holds the only worker until released, so that requests queue behind it. Handle 1.
  void BlockWorker() {
    queue.AddOperation([this](thread::Operation&) {
      while (!released) std::this_thread::yield();
    }, [](thread::Operation&) {});
  }

  fs::path folder = testing::MakeTestFolder("controller");
  thread::OperationQueue queue{FixedWorkers(1), "StudioOperationQueue"};
  DefaultSidecarTransfer sidecars{[](const std::string& media) { return media + ".xml"; }};
  std::optional<FileSystemOperationController> controller{std::in_place, queue, sidecars};
  std::atomic<bool> released{false};
};

TEST_F(FileSystemOperationControllerTest, EmptyRequestsStillCallBack) {
  int calls = 0;
  controller->ConvertFilePathsToFileUris({}, [&](bool ok, std::shared_ptr<Texts> list) {
    EXPECT_TRUE(ok && list->empty());
    ++calls;
  });
  controller->SortUrisIntoValidFilesAndDirectories({}, {"mp3"}, [&](bool ok, Texts folders, Texts files) {
    EXPECT_TRUE(ok && folders.empty() && files.empty());
    ++calls;
  });
  controller->GetFileSizes({}, {}, [&](bool ok, std::vector<FileSizeResult> sizes) {
    EXPECT_TRUE(ok && sizes.empty());
    ++calls;
  });
  controller->MoveFileUrisToTrash({}, [&](bool ok) {
    EXPECT_TRUE(ok);
    ++calls;
  });
  controller->CopyFileUrisToDirectory({}, (folder / "made").string(), {}, [&](bool ok, std::vector<CopyResult> r) {
    EXPECT_TRUE(ok && r.empty());
    ++calls;
  });
  controller->RemoveEmptyDirectories({}, {}, [&](RemoveEmptyDirectoriesResult result) {
    EXPECT_EQ(result.status, RemoveEmptyDirectoriesResult::Status::AllRemoved);
    ++calls;
  });
  bool walked = false;
  controller->ForEachBatchOfFileUris({}, thread::OperationGroup::Preparer({}), FileSystemOperationController::BatchCallback(),
                                     [&](bool ok) { walked = ok; });
  EXPECT_TRUE(walked);  // before the request returns
  ASSERT_TRUE(DrainUntil(queue, [&] { return calls == 6; }));
  EXPECT_TRUE(fs::is_directory(folder / "made"));
}

TEST_F(FileSystemOperationControllerTest, RequestsDoTheirWorkAndReportProgressToTheGroup) {
  Put(folder / "in/a.wav", "aaaa");
  Put(folder / "in/b.wav", "bb");
  auto group = thread::OperationGroup::Create();
  thread::OperationGroup::Preparer preparer(group);
  std::optional<std::vector<CopyResult>> copies;
  controller->CopyFileUrisToDirectory({Uri(folder / "in/a.wav"), Uri(folder / "in/b.wav")}, (folder / "out").string(),
                                      preparer.AddItems(2, 1.0), [&](bool ok, std::vector<CopyResult> results) {
                                        EXPECT_TRUE(ok);
                                        copies = std::move(results);
                                      });
  std::optional<std::vector<FileSizeResult>> sizes;
  controller->GetFileSizes({Uri(folder / "in/a.wav")}, {}, [&](bool, std::vector<FileSizeResult> s) { sizes = s; });
  ASSERT_TRUE(DrainUntil(queue, [&] { return copies && sizes; }));
  ASSERT_EQ(copies->size(), 2u);
  EXPECT_EQ((*copies)[1].status, CopyResult::Status::Copied);
  EXPECT_TRUE(fs::exists(folder / "out/b.wav"));
  EXPECT_EQ((*sizes)[0].size, 4u);
  const auto progress = group->GetProgress();
  EXPECT_EQ(progress.completedItems, 2u);
  EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
}

TEST_F(FileSystemOperationControllerTest, CallbacksReceiveTheResults) {
  Put(folder / "a b.mp3");
  Put(folder / "trash.wav");
  Put(folder / "move.wav");
  fs::create_directories(folder / "sub");
  std::shared_ptr<Texts> converted;
  std::optional<std::pair<Texts, Texts>> sorted;
  std::optional<bool> trashed;
  std::optional<std::vector<MoveResult>> moved;
  controller->ConvertFilePathsToFileUris({(folder / "a b.mp3").string(), (folder / "sub").string()},
                                         [&](bool, std::shared_ptr<Texts> list) { converted = list; });
  controller->SortUrisIntoValidFilesAndDirectories(
      {Uri(folder / "a b.mp3"), Uri(folder / "sub"), Uri(folder / "trash.wav")}, {"mp3"},
      [&](bool, Texts folders, Texts files) { sorted.emplace(folders, files); });
  controller->MoveFileUrisToTrash({Uri(folder / "trash.wav")}, [&](bool ok) { trashed = ok; });
  controller->MoveFileUrisToDirectory({Uri(folder / "move.wav")}, (folder / "sub").string(), {},
                                      [&](bool, std::vector<MoveResult> results) { moved = results; });
  ASSERT_TRUE(DrainUntil(queue, [&] { return converted && sorted && trashed && moved; }));
  EXPECT_EQ(*converted, (Texts{Uri(folder / "a b.mp3"), (folder / "sub").string()}));
  EXPECT_EQ(sorted->first, Texts{Uri(folder / "sub")});
  EXPECT_EQ(sorted->second, Texts{Uri(folder / "a b.mp3")});
  EXPECT_TRUE(*trashed);
  EXPECT_FALSE(fs::exists(folder / "trash.wav"));
  ASSERT_EQ(moved->size(), 1u);
  EXPECT_EQ((*moved)[0].destinationUri, Uri(folder / "sub/move.wav"));
}

TEST_F(FileSystemOperationControllerTest, CancelledRequestsReportFailure) {
  Put(folder / "a.wav");
  BlockWorker();
  std::optional<bool> sized;
  std::optional<bool> trashed;
  std::optional<RemoveEmptyDirectoriesResult> removed;
  controller->GetFileSizes({Uri(folder / "a.wav")}, {}, [&](bool ok, std::vector<FileSizeResult> s) {
    EXPECT_TRUE(s.empty());
    sized = ok;
  });
  controller->MoveFileUrisToTrash({Uri(folder / "a.wav")}, [&](bool ok) { trashed = ok; });
  fs::create_directories(folder / "empty");
  controller->RemoveEmptyDirectories({Uri(folder / "empty")}, {},
                                     [&](RemoveEmptyDirectoriesResult r) { removed = r; });
  for (std::uint64_t handle : {2, 3, 4}) queue.FindOperation(handle)->Cancel();
  released = true;
  ASSERT_TRUE(DrainUntil(queue, [&] { return sized && trashed && removed; }));
  EXPECT_FALSE(*sized);
  EXPECT_FALSE(*trashed);  // the file was never handled
  EXPECT_TRUE(fs::exists(folder / "a.wav"));
  EXPECT_EQ(removed->status, RemoveEmptyDirectoriesResult::Status::Cancelled);
}

TEST_F(FileSystemOperationControllerTest, WalksInBatchesUntilDone) {
  for (int i = 0; i < 120; ++i) Put(folder / "tree" / (std::to_string(i) + ".wav"), "12");
  Put(folder / "tree/sub/x.wav", "123");
  std::vector<std::vector<FileSizeResult>> batches;
  std::optional<bool> done;
  controller->ForEachBatchOfFileUris(
      {Uri(folder / "tree")}, thread::OperationGroup::Preparer({}),
      [&](bool ok, const std::string& root, const std::string&, std::vector<FileSizeResult> files) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(root, Uri(folder / "tree"));
        batches.push_back(std::move(files));
      },
      [&](bool ok) { done = ok; });
  ASSERT_TRUE(DrainUntil(queue, [&] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].size(), 50u);
  EXPECT_EQ(batches[2].size(), 20u);
  EXPECT_EQ(batches[3][0].size, 3u);
}

TEST_F(FileSystemOperationControllerTest, CancellingTheCurrentBatchEndsTheWalk) {
  Put(folder / "tree/a.wav");
  BlockWorker();
  std::optional<bool> done;
  int batches = 0;
  controller->ForEachBatchOfFileUris({Uri(folder / "tree")}, thread::OperationGroup::Preparer({}),
                                     [&](bool, const std::string&, const std::string&, Texts) { ++batches; },
                                     [&](bool ok) { done = ok; });
  queue.FindOperation(2)->Cancel();
  released = true;
  ASSERT_TRUE(DrainUntil(queue, [&] { return done.has_value(); }));
  EXPECT_FALSE(*done);
  EXPECT_EQ(batches, 0);
}

TEST_F(FileSystemOperationControllerTest, DestructionAbortsPendingRequestsWithoutCallbacks) {
  Put(folder / "a.wav");
  BlockWorker();
  bool calledBack = false;
  controller->MoveFileUrisToTrash({Uri(folder / "a.wav")}, [&](bool) { calledBack = true; });
  controller.reset();
  released = true;
  ASSERT_TRUE(DrainUntil(queue, [&] { return queue.FindOperation(2) == nullptr; }));
  EXPECT_FALSE(calledBack);
  EXPECT_TRUE(fs::exists(folder / "a.wav"));
}

// Sidecar transfers that hold their copy's work until the request is aborted.
class HoldingSidecars : public SidecarTransfer {
 public:
  void TransferSidecarFiles(const std::string&, const std::string&, const Transfer&,
                            const CancelQuery& cancel) override {
    holding.open = true;
    while (!cancel()) std::this_thread::yield();
    released = true;
  }

  thread::testing::Gate holding;
  std::atomic<bool> released{false};
};

// A controller of its own on two workers, one of which a copy request holds.
class ControllerLifetimeTest : public FileSystemOperationControllerTest {
 protected:
  void HoldAWorker() {
    Put(folder / "a.wav");
    owned->CopyFileUrisToDirectory({Uri(folder / "a.wav")}, (folder / "out").string(), {},
                                   [&](bool, std::vector<CopyResult>) { calledBack = true; });
    ASSERT_TRUE(holdingSidecars.holding.Wait());
  }

  thread::OperationQueue twoWorkers{FixedWorkers(2), "LifetimeQueue"};
  HoldingSidecars holdingSidecars;
  std::unique_ptr<FileSystemOperationController> owned =
      std::make_unique<FileSystemOperationController>(twoWorkers, holdingSidecars);
  bool calledBack = false;
};

TEST_F(ControllerLifetimeTest, ABatchCallbackMayDestroyTheController) {
  HoldAWorker();
  Put(folder / "tree/a.wav");
  Put(folder / "tree/sub/b.wav");
  int batches = 0;
  bool done = false;
  owned->ForEachBatchOfFileUris({Uri(folder / "tree")}, thread::OperationGroup::Preparer({}),
                                [&](bool, const std::string&, const std::string&, Texts) {
                                  ++batches;
                                  owned.reset();
                                },
                                [&](bool) { done = true; });
  ASSERT_TRUE(DrainUntil(twoWorkers, [&] { return owned == nullptr; }));
  EXPECT_TRUE(holdingSidecars.released);  // the destructor waited for the running copy
  EXPECT_EQ(twoWorkers.FindOperation(3), nullptr);  // no request for the next batch
  ASSERT_TRUE(DrainUntil(twoWorkers, [&] { return twoWorkers.FindOperation(1) == nullptr; }));
  EXPECT_EQ(batches, 1);
  EXPECT_FALSE(done);
  EXPECT_FALSE(calledBack);
}

TEST_F(ControllerLifetimeTest, DestructionRunsNoCallbackOfAFinishedRequest) {
  HoldAWorker();
  bool sized = false;
  owned->GetFileSizes({Uri(folder / "a.wav")}, {}, [&](bool, std::vector<FileSizeResult>) { sized = true; });
  ASSERT_TRUE(velmor::testing::WaitUntil([&] { return twoWorkers.FindOperation(2)->HasReturned(); }));
  owned.reset();  // drains while it waits for the copy
  EXPECT_TRUE(holdingSidecars.released);
  EXPECT_FALSE(sized);
  EXPECT_FALSE(calledBack);
}

TEST(RemoveNestedDirectories, KeepsOnlyOutermostFolders) {
  constexpr auto removeNested = &FileSystemOperationController::RemoveNestedDirectories;
  EXPECT_EQ(removeNested({"file:///C:/A", "file:///C:/A/B/", "file:///C:/A", "file:///C:/AB"}),
            (Texts{"file:///C:/A/", "file:///C:/AB/"}));
  EXPECT_EQ(removeNested({"/m/Music2", "/m/Music", ""}), Texts{"/"});
  EXPECT_EQ(removeNested({"/m/Music2", "/m/Music"}), (Texts{"/m/Music/", "/m/Music2/"}));
}

}  // namespace
}  // namespace velmor::filesystem
