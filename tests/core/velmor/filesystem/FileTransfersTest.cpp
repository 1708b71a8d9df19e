#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeOperation.h"
#include "support/LogCapture.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/FileTransfers.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Library;
using Texts = std::vector<std::string>;
using Progress = std::vector<std::pair<double, std::uint64_t>>;

class FileTransfersTest : public ::testing::Test {
 protected:
  std::string Put(const fs::path& path, const std::string& text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Contents(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
  }
  static std::string Uri(const fs::path& path) { return UriTextOfPath(path.string()); }

  fs::path folder = testing::MakeTestFolder("transfers");
  fs::path source = folder / "source";
  fs::path target = folder / "target";
  // Sidecar of "x.wav" is "x.wav.xml"; its companions are "x.wav.ovb", ".jpg" and ".png".
  DefaultSidecarTransfer sidecars{[](const std::string& media) { return media + ".xml"; }};
  testing::FakeOperation operation;
};

TEST_F(FileTransfersTest, CopiesWithSidecarsAndPerFileResults) {
  Put(source / "a.wav", "a");
  Put(source / "a.wav.xml", "tags");
  Put(source / "a.wav.jpg", "art");
  Put(source / "b.wav", "new b");
  Put(target / "b.wav", "old b");
  Put(target / "a.wav.png", "stale");
  Texts uris{Uri(source / "a.wav"), Uri(source / "b.wav"), Uri(source / "gone.wav"), Uri(source)};
  const Texts given = uris;
  testing::LogCapture capture;
  const auto results = work::CopyFileUrisToDirectory(uris, target.string(), sidecars, operation.Context());
  ASSERT_EQ(results.size(), 4u);
  const CopyResult::Status expected[] = {CopyResult::Status::Copied, CopyResult::Status::DestinationExists,
                                         CopyResult::Status::SourceNotFound, CopyResult::Status::SourceNotFound};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].sourceUri, given[i]);
    EXPECT_EQ(results[i].status, expected[i]) << i;
  }
  EXPECT_EQ(results[0].destinationUri, Uri(target / "a.wav"));
  EXPECT_EQ(results[2].destinationUri, Uri(target / "gone.wav"));
  EXPECT_EQ(Contents(target / "a.wav"), "a");
  EXPECT_EQ(Contents(target / "a.wav.xml"), "tags");
  EXPECT_EQ(Contents(target / "a.wav.jpg"), "art");
  EXPECT_FALSE(fs::exists(target / "a.wav.png"));  // a leftover of no file
  EXPECT_EQ(Contents(target / "b.wav"), "old b");
  EXPECT_EQ(Contents(source / "a.wav"), "a");
  EXPECT_TRUE(capture.Messages(Library).empty());
  const Progress ends{{0.0, 0}, {1.0, 0}};
  EXPECT_EQ(Progress(operation.progress.begin(), operation.progress.begin() + 2), ends);
  EXPECT_EQ(operation.progress.back(), std::make_pair(1.0, std::uint64_t{3}));
}

TEST_F(FileTransfersTest, EmptyListStillCreatesTheFolder) {
  Texts none;
  EXPECT_TRUE(work::CopyFileUrisToDirectory(none, target.string(), sidecars, operation.Context()).empty());
  EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(FileTransfersTest, UnavailableFolderFailsEveryFile) {
  Put(folder / "plain");
  Put(source / "a.wav");
  Texts uris{Uri(source / "a.wav"), Uri(source / "b.wav")};
  const auto copies = work::CopyFileUrisToDirectory(uris, (folder / "plain/sub").string(), sidecars,
                                                    operation.Context());
  ASSERT_EQ(copies.size(), 2u);
  for (const auto& r : copies) EXPECT_EQ(r.status, CopyResult::Status::DestinationDirectoryUnavailable);
  uris = {Uri(source / "a.wav")};
  const auto moves = work::MoveFileUrisToDirectory(uris, (folder / "plain/sub").string(), sidecars,
                                                   operation.Context());
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].status, MoveResult::Status::DestinationDirectoryUnavailable);
  EXPECT_EQ(moves[0].destinationUri, "");
}

TEST_F(FileTransfersTest, CancelledCopyFailsThatFileAndStops) {
  Put(source / "big.wav", std::string(3 << 20, 'x'));
  Put(source / "next.wav");
  operation.onProgress = [&](double fraction, std::uint64_t) { operation.cancelled = fraction > 0.0; };
  Texts uris{Uri(source / "big.wav"), Uri(source / "next.wav")};
  testing::LogCapture capture;
  const auto results = work::CopyFileUrisToDirectory(uris, target.string(), sidecars, operation.Context());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, CopyResult::Status::Failed);
  EXPECT_TRUE(capture.Contains(Library, Severity::Warning,
                               "Failed to copy '" + (source / "big.wav").string() + "' to '" +
                                   (target / "big.wav").string() + "' with error: 12"));
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(FileTransfersTest, MovesWithSidecarsAndTellsSystemFilesApart) {
  Put(source / "a.wav", "a");
  Put(source / "a.wav.ovb", "overview");
  Put(source / "desktop.ini");
  Put(target / "desktop.ini");
  Put(source / "c.wav");
  Put(target / "c.wav");
  Texts uris{Uri(source / "a.wav"), Uri(source / "desktop.ini"), Uri(source / "c.wav"), Uri(source / "gone.wav")};
  const auto results = work::MoveFileUrisToDirectory(uris, target.string(), sidecars, operation.Context());
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].status, MoveResult::Status::Moved);
  EXPECT_EQ(results[0].destinationUri, Uri(target / "a.wav"));
  EXPECT_EQ(results[1].status, MoveResult::Status::SystemFileExists);
  EXPECT_EQ(results[2].status, MoveResult::Status::DestinationExists);
  EXPECT_EQ(results[3].status, MoveResult::Status::SourceNotFound);
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i].destinationUri, "");
  EXPECT_FALSE(fs::exists(source / "a.wav"));
  EXPECT_FALSE(fs::exists(source / "a.wav.ovb"));
  EXPECT_EQ(Contents(target / "a.wav.ovb"), "overview");
}

TEST_F(FileTransfersTest, InterruptedMoveBetweenFileSystemsEndsWithoutARecord) {
  testing::ScopedMount mount(folder / "other");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  Put(source / "a.wav");
  Put(source / "big.wav", std::string(3 << 20, 'x'));
  Put(source / "c.wav");
  operation.onProgress = [&](double fraction, std::uint64_t item) {
    operation.cancelled = item == 1 && fraction > 0.0 && fraction < 1.0;
  };
  Texts uris{Uri(source / "a.wav"), Uri(source / "big.wav"), Uri(source / "c.wav")};
  const auto results = work::MoveFileUrisToDirectory(uris, mount.Folder().string(), sidecars, operation.Context());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, MoveResult::Status::Moved);
  EXPECT_TRUE(fs::exists(source / "big.wav"));
  EXPECT_TRUE(fs::exists(source / "c.wav"));
  EXPECT_FALSE(fs::exists(mount.Folder() / "big.wav"));
  EXPECT_NE(operation.progress.back(), std::make_pair(1.0, std::uint64_t{1}));
}

}  // namespace
}  // namespace velmor::filesystem
