#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/ScopedMount.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/filesystem/Files.h"

namespace velmor::filesystem {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Filesystem;

class FilesTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& text) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  static std::string Contents(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
  }
  // Names in the folder, to see that no temporary file was left behind.
  static std::vector<std::string> Names(const fs::path& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  fs::path folder = testing::MakeTestFolder("files");
};

using NameList = std::vector<std::string>;

TEST_F(FilesTest, TestsOfExistenceAndKind) {
  testing::LogCapture capture;
  EXPECT_FALSE(Exists(""));
  EXPECT_FALSE(Exists(In("missing")));
  EXPECT_FALSE(Exists(In("missing/below")));
  EXPECT_TRUE(capture.Lines().empty());
  const std::string file = Put("a.wav", "x");
  EXPECT_TRUE(Exists(file));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsDirectory(file));
  EXPECT_TRUE(IsDirectory(folder.string()));
  fs::create_symlink(folder / "gone", folder / "dangling");
  fs::create_symlink(folder / "loop", folder / "loop");
  EXPECT_TRUE(Exists(In("dangling")));  // the link itself is there
  EXPECT_TRUE(Exists(In("loop")));
  EXPECT_FALSE(IsDirectory(In("loop")));
}

TEST_F(FilesTest, DuplicateFileExistsCompleteOrNotAtAll) {
  const std::string source = Put("src/a.wav", std::string(3 << 20, 'a'));
  fs::create_directory(folder / "out");
  std::vector<double> fractions;
  EXPECT_EQ(DuplicateFile(source, In("out/a.wav"), {}, [&](double f) { fractions.push_back(f); }), Status::Success);
  EXPECT_EQ(Contents(In("out/a.wav")), Contents(source));
  EXPECT_EQ(Names(folder / "out"), (NameList{"a.wav"}));
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

  const std::string existing = Put("out/b.wav", "keep");
  EXPECT_EQ(DuplicateFile(source, existing, {}, {}), Status::AlreadyExists);
  EXPECT_EQ(Contents(existing), "keep");
  EXPECT_EQ(DuplicateFile(source, In("nowhere/a.wav"), {}, {}), Status::PathNotFound);
  EXPECT_EQ(DuplicateFile(In("src"), In("out/c.wav"), {}, {}), Status::NotFound);
  EXPECT_EQ(DuplicateFile(In("missing"), In("out/c.wav"), {}, {}), Status::NotFound);
  EXPECT_EQ(DuplicateFile(source, In("out/bad\xFF.wav"), {}, {}), Status::InvalidArgument);

  int progressCalls = 0;
  const CancelQuery cancelAfterFirstChunk = [&] { return progressCalls > 0; };
  EXPECT_EQ(DuplicateFile(source, In("out/c.wav"), cancelAfterFirstChunk, [&](double) { ++progressCalls; }),
            Status::Aborted);
  EXPECT_EQ(Names(folder / "out"), (NameList{"a.wav", "b.wav"}));
}

TEST_F(FilesTest, CopiesKeepTheModeAndTheModificationTime) {
  const std::string source = Put("a.wav", "a");
  ::chmod(source.c_str(), 0664);
  const auto lastYear = fs::last_write_time(source) - std::chrono::hours(24 * 365);
  fs::last_write_time(source, lastYear);
  const mode_t previous = ::umask(022);
  EXPECT_EQ(DuplicateFile(source, In("copy.wav"), {}, {}), Status::Success);
  ::umask(previous);
  EXPECT_EQ(ModeOf(In("copy.wav")), 0664u);
  EXPECT_EQ(fs::last_write_time(In("copy.wav")), lastYear);
}

TEST_F(FilesTest, CopyRefusesAnythingButARegularFileWithoutWaitingOnIt) {
  const std::string fifo = In("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::LogCapture capture;
  std::atomic<bool> returned{false};
  Status status = Status::Success;
  std::thread copier([&] {
    status = CopyFileWithProgress(fifo, In("copy"), {}, {});
    returned = true;
  });
  const bool inTime = testing::WaitUntil([&] { return returned.load(); });
  // A reader still waiting for a writer is let go by one.
  if (!inTime) ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  copier.join();
  EXPECT_TRUE(inTime);
  EXPECT_EQ(status, Status::NotFound);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "Did not copy '" + fifo + "': it is not a regular file."));
  EXPECT_EQ(CopyFileWithProgress("/dev/null", In("copy"), {}, {}), Status::NotFound);
  EXPECT_EQ(Names(folder), (NameList{"fifo"}));
}

TEST_F(FilesTest, EmptyFileCopiesWithZeroProgress) {
  const std::string source = Put("empty", "");
  std::vector<double> fractions;
  EXPECT_EQ(DuplicateFile(source, In("copy"), {}, [&](double f) { fractions.push_back(f); }), Status::Success);
  EXPECT_EQ(fractions, std::vector<double>{0.0});
  EXPECT_TRUE(fs::is_regular_file(folder / "copy"));
}

TEST_F(FilesTest, FailedCopyFunctionLeavesNoTemporaryFile) {
  const std::string source = Put("a", "x");
  fs::create_directory(folder / "out");
  const Status status = DuplicateFile(source, In("out/a"), [](const std::string&, const std::string& temporary) {
    std::ofstream(temporary) << "half";
    return Status::OutOfSpace;
  });
  EXPECT_EQ(status, Status::OutOfSpace);
  EXPECT_TRUE(fs::is_empty(folder / "out"));
}

TEST_F(FilesTest, RenameReplacesFilesButNotFolders) {
  const std::string a = Put("a", "new");
  const std::string b = Put("b", "old");
  fs::create_directory(folder / "dir");
  EXPECT_EQ(RenameFile(a, b), Status::Success);
  EXPECT_EQ(Contents(b), "new");
  EXPECT_EQ(RenameFile(b, In("dir")), Status::AlreadyExists);
  EXPECT_EQ(RenameFile(In("dir"), b), Status::AlreadyExists);
  EXPECT_EQ(RenameFile(In("dir"), In("dir2")), Status::Success);
  EXPECT_EQ(RenameFile(In("missing"), In("c")), Status::NotFound);
  EXPECT_EQ(RenameFile(b, In("nowhere/c")), Status::PathNotFound);
}

TEST_F(FilesTest, MoveNeverReplacesAndRefusesFolders) {
  const std::string a = Put("a", "a");
  const std::string b = Put("b", "b");
  fs::create_directory(folder / "dir");
  EXPECT_EQ(MoveFile(a, b, {}, {}), Status::AlreadyExists);
  EXPECT_EQ(Contents(b), "b");
  EXPECT_EQ(MoveFile(In("dir"), In("dir2"), {}, {}), Status::InvalidArgument);
  EXPECT_EQ(MoveFile(In("missing"), In("c"), {}, {}), Status::NotFound);
  EXPECT_EQ(MoveFile(a, In("nowhere/c"), {}, {}), Status::PathNotFound);
  EXPECT_EQ(MoveFile(a, In("dir/a"), {}, {}), Status::Success);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(Contents(In("dir/a")), "a");
}

TEST_F(FilesTest, AcrossMountPointsRenameFailsAndMoveCopies) {
  testing::ScopedMount mount(folder / "other drive");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string source = Put("a.wav", std::string(2 << 20, 'm'));
  const std::string elsewhere = (mount.Folder() / "a.wav").string();
  EXPECT_EQ(RenameFile(source, elsewhere), Status::NotSameDevice);

  EXPECT_EQ(MoveFile(source, elsewhere, [] { return true; }, {}), Status::Aborted);
  EXPECT_TRUE(fs::exists(source));
  EXPECT_TRUE(fs::is_empty(mount.Folder()));

  std::vector<double> fractions;
  const auto lastYear = fs::last_write_time(source) - std::chrono::hours(24 * 365);
  fs::last_write_time(source, lastYear);
  EXPECT_EQ(MoveFile(source, elsewhere, {}, [&](double f) { fractions.push_back(f); }), Status::Success);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(Contents(elsewhere), std::string(2 << 20, 'm'));
  EXPECT_EQ(fractions, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(fs::last_write_time(elsewhere), lastYear);
}

TEST_F(FilesTest, MoveAcrossMountPointsFailsWhenTheSourceStays) {
  testing::ScopedMount mount(folder / "readonly");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string source = (mount.Folder() / "a.wav").string();
  std::ofstream(source) << "a";
  ASSERT_TRUE(mount.RemountReadOnly());
  testing::LogCapture capture;
  EXPECT_EQ(MoveFile(source, In("a.wav"), {}, {}), Status::AccessDenied);
  EXPECT_EQ(Contents(source), "a");
  EXPECT_EQ(Contents(In("a.wav")), "a");
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Failed to remove '" + source + "' after copying it to '" + In("a.wav") +
                                   "' (Read-only file system); the copy is left in place."));
}

TEST_F(FilesTest, DeleteDirectoryNeverDeletesThroughLinks) {
  EXPECT_TRUE(DeleteDirectory("", DeleteMode::Recursive));
  EXPECT_TRUE(DeleteDirectory(In("missing"), DeleteMode::OnlyWhenEmpty));
  const std::string file = Put("file", "x");
  EXPECT_FALSE(DeleteDirectory(file, DeleteMode::Recursive));
  Put("full/x", "x");
  EXPECT_FALSE(DeleteDirectory(In("full"), DeleteMode::OnlyWhenEmpty));
  EXPECT_TRUE(fs::exists(folder / "full/x"));
  fs::create_directory(folder / "empty");
  fs::create_directory_symlink(folder / "empty", folder / "link");
  EXPECT_FALSE(DeleteDirectory(In("link"), DeleteMode::OnlyWhenEmpty));
  EXPECT_FALSE(DeleteDirectory(In("link"), DeleteMode::Recursive));
  EXPECT_TRUE(fs::exists(folder / "link"));
  EXPECT_TRUE(DeleteDirectory(In("empty"), DeleteMode::OnlyWhenEmpty));
  fs::create_directory(folder / "tree");
  fs::create_directory_symlink(folder / "full", folder / "tree/inner");
  EXPECT_TRUE(DeleteDirectory(In("tree"), DeleteMode::Recursive));
  EXPECT_TRUE(fs::exists(folder / "full/x"));
}

TEST_F(FilesTest, RemoveAndRemoveAll) {
  EXPECT_TRUE(RemoveAll(""));
  EXPECT_TRUE(RemoveAll(In("missing")));
  Put("tree/a/b", "x");
  fs::create_directory_symlink(folder / "outside", folder / "tree/link");
  Put("outside/keep", "x");
  EXPECT_TRUE(RemoveAll(In("tree")));
  EXPECT_TRUE(fs::exists(folder / "outside/keep"));
  EXPECT_FALSE(Remove(In("missing")));
  EXPECT_TRUE(Remove(Put("f", "x")));
  EXPECT_TRUE(CreateDirectories(In("new/deep/folder")));
  EXPECT_FALSE(CreateDirectories(Put("plain", "x") + "/sub"));
}

TEST_F(FilesTest, WriteFileReplacesAtomicallyAndKeepsTheMode) {
  const std::string path = In("settings.json");
  EXPECT_TRUE(WriteFile(path, "first\r\n"));
  EXPECT_EQ(ReadFile(path), "first\r\n");
  ::chmod(path.c_str(), 0640);
  EXPECT_TRUE(WriteFile(path, "second"));
  EXPECT_EQ(ReadFile(path), "second");
  struct stat info {};
  ::stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(folder), (NameList{"settings.json"}));

  fs::create_symlink(folder / "settings.json", folder / "link.json");
  EXPECT_TRUE(WriteFile(In("link.json"), "through the link"));
  EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
  EXPECT_EQ(ReadFile(path), "through the link");

  testing::LogCapture capture;
  EXPECT_FALSE(WriteFile(In("missing/x"), "x"));
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Could not open file for writing: \"" + In("missing/x") + "\""));
  EXPECT_EQ(ReadFile(In("missing")), "");
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Could not open file for reading: \"" + In("missing") + "\""));
}

TEST_F(FilesTest, WriteFileGivesTheAskedPermissionsWhateverTheUmaskAndTheOldMode) {
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  const std::string path = In("secret");
  const auto mode = [&] {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  };
  const mode_t previous = ::umask(0);
  EXPECT_TRUE(WriteFile(path, "new", ownerOnly));
  EXPECT_EQ(mode(), 0600u);
  ::chmod(path.c_str(), 0666);
  ::umask(077);
  EXPECT_TRUE(WriteFile(path, "replaced", ownerOnly | fs::perms::group_read));
  EXPECT_EQ(mode(), 0640u);
  ::umask(previous);
  EXPECT_EQ(ReadFile(path), "replaced");
  EXPECT_EQ(Names(folder), (NameList{"secret"}));
}

TEST_F(FilesTest, AFullDiskNeverTruncatesTheFile) {
  testing::ScopedMount mount(folder / "small", "size=256k");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string path = (mount.Folder() / "project.zod").string();
  ASSERT_TRUE(WriteFile(path, "precious"));
  testing::LogCapture capture;
  EXPECT_FALSE(WriteFile(path, std::string(1 << 20, 'x')));
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "Failed to write to file: \"" + path + "\""));
  EXPECT_EQ(ReadFile(path), "precious");
  EXPECT_EQ(Names(mount.Folder()), (NameList{"project.zod"}));
  EXPECT_EQ(DuplicateFile(Put("big", std::string(1 << 20, 'b')), (mount.Folder() / "big").string(), {}, {}),
            Status::OutOfSpace);
  EXPECT_EQ(Names(mount.Folder()), (NameList{"project.zod"}));
}

TEST_F(FilesTest, ReadOnlyFileSystemRefusesWrites) {
  testing::ScopedMount mount(folder / "readonly");
  if (!mount.Mounted()) GTEST_SKIP() << mount.Reason();
  const std::string inside = (mount.Folder() / "a.txt").string();
  ASSERT_TRUE(WriteFile(inside, "a"));
  ASSERT_TRUE(mount.RemountReadOnly());
  EXPECT_TRUE(IsDirectoryWritable(folder.string()));
  EXPECT_FALSE(IsDirectoryWritable(mount.Folder().string()));
  EXPECT_FALSE(WriteFile(inside, "b"));
  EXPECT_EQ(ReadFile(inside), "a");
  EXPECT_EQ(DuplicateFile(Put("x", "x"), (mount.Folder() / "x").string(), {}, {}), Status::AccessDenied);
  EXPECT_EQ(RenameFile(inside, (mount.Folder() / "b.txt").string()), Status::AccessDenied);
}

TEST_F(FilesTest, SizesAndSpace) {
  EXPECT_EQ(GetFileSize(Put("f", "12345")), 5u);
  EXPECT_GT(GetAvailableSpace(folder.string()), 0);
  testing::LogCapture capture;
  EXPECT_EQ(GetFileSize(In("missing")), 0u);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning, "Failed to find a file size for '" + In("missing") + "'"));
  EXPECT_EQ(GetAvailableSpace(In("missing")), -1);
  EXPECT_TRUE(capture.Contains(Filesystem, Severity::Warning,
                               "Failed to retrieve available space at path: '" + In("missing") + "' error: generic:" +
                                   std::to_string(ENOENT)));
  EXPECT_FALSE(IsDirectoryWritable(In("f")));
  EXPECT_TRUE(OpenInputStream("bad\xFF").fail());
  EXPECT_TRUE(OpenOutputStream("").fail());
}

}  // namespace
}  // namespace velmor::filesystem
