#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "velmor/os/InstanceLock.h"
#include "velmor/os/LocalSocket.h"
#include "velmor/os/RuntimeFolder.h"

namespace velmor::os {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(RuntimeFolderTest, LivesInTheUsersRuntimeFolderOrFallsBackToTmp) {
  {
    testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(RuntimeFolderPath(), "/run/user/1000/velmor-duvire");
  }
  const std::string fallback = "/tmp/velmor-duvire-" + std::to_string(geteuid());
  testing::ScopedEnvironment relative("XDG_RUNTIME_DIR", "run");
  EXPECT_EQ(RuntimeFolderPath(), fallback);
  testing::ScopedEnvironment unset("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(RuntimeFolderPath(), fallback);
}

TEST(RuntimeFolderTest, IsCreatedPrivateWhateverTheUmask) {
  const fs::path folder = testing::MakeTestFolder("runtime") / "velmor-duvire";
  const mode_t previous = umask(0777);
  const int error = PrepareRuntimeFolder(folder.string());
  umask(previous);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(PrepareRuntimeFolder(folder.string()), 0) << "our own private folder is accepted again";
}

TEST(RuntimeFolderTest, RefusesAFolderOthersCouldReachOrPlant) {
  const fs::path base = testing::MakeTestFolder("runtime");
  const fs::path open = base / "open";
  fs::create_directory(open);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  EXPECT_EQ(PrepareRuntimeFolder(open.string()), EACCES);
  EXPECT_EQ(ModeOf(open), 0755u) << "a refused folder is left as it is";

  const fs::path target = base / "target";
  fs::create_directory(target);
  ASSERT_EQ(chmod(target.c_str(), 0700), 0);
  fs::create_directory_symlink(target, base / "link");
  EXPECT_EQ(PrepareRuntimeFolder((base / "link").string()), ENOTDIR);

  std::ofstream(base / "file") << "x";
  EXPECT_EQ(PrepareRuntimeFolder((base / "file").string()), ENOTDIR);
  EXPECT_EQ(PrepareRuntimeFolder((base / "missing" / "deeper").string()), ENOENT);
}

TEST(RuntimeFolderTest, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const fs::path folder = testing::MakeTestFolder("runtime") / "foreign";
  fs::create_directory(folder);
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_EQ(PrepareRuntimeFolder(folder.string()), EPERM);
}

TEST(InstanceLockTest, ASecondTakerIsRefusedUntilTheFirstLetsGo) {
  const std::string path = (testing::MakeTestFolder("lock") / "instance.lock").string();
  {
    InstanceLock first(path);
    ASSERT_EQ(first.GetStatus(), InstanceLock::Status::Held);
    InstanceLock second(path);  // its own open file description, though in the same process
    EXPECT_EQ(second.GetStatus(), InstanceLock::Status::HeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(ModeOf(path), 0600u);
  }
  InstanceLock again(path);
  EXPECT_TRUE(again.IsHeld());

  InstanceLock missing((testing::MakeTestFolder("lock") / "missing" / "instance.lock").string());
  EXPECT_EQ(missing.GetStatus(), InstanceLock::Status::Failed);
  EXPECT_EQ(missing.Error(), ENOENT);
}

TEST(LocalSocketTest, AStaleSocketIsReplacedOnlyByTheLockHolder) {
  const std::string path = (testing::MakeTestFolder("socket") / "open.sock").string();
  {
    LocalListener live;
    ASSERT_EQ(live.Listen(path, false), 0);
    LocalListener second;
    EXPECT_EQ(second.Listen(path, false), EADDRINUSE);
  }
  // A listener that ended without closing leaves its file behind.
  LocalListener leftBehind;
  ASSERT_EQ(leftBehind.Listen(path, false), 0);
  ASSERT_EQ(link(path.c_str(), (path + ".kept").c_str()), 0);
  leftBehind.Close();
  ASSERT_EQ(rename((path + ".kept").c_str(), path.c_str()), 0);

  LocalConnection refused;
  EXPECT_EQ(ConnectLocal(path, milliseconds(10), milliseconds(50), refused), ECONNREFUSED);
  LocalListener withoutLock;
  EXPECT_EQ(withoutLock.Listen(path, false), EADDRINUSE);
  LocalListener withLock;
  ASSERT_EQ(withLock.Listen(path, true), 0);
  LocalConnection connection;
  EXPECT_EQ(ConnectLocal(path, milliseconds(10), milliseconds(50), connection), 0);
}

TEST(LocalSocketTest, BothEndsSeeTheOtherProcessesCredentials) {
  const std::string path = (testing::MakeTestFolder("socket") / "open.sock").string();
  LocalListener listener;
  ASSERT_EQ(listener.Listen(path, false), 0);
  LocalConnection client;
  ASSERT_EQ(ConnectLocal(path, milliseconds(10), milliseconds(50), client), 0);
  LocalConnection server;
  ASSERT_EQ(listener.Accept(server, {milliseconds(5000), milliseconds(250), {}}), 0);
  for (const LocalConnection* end : {&client, &server}) {
    PeerCredentials peer;
    ASSERT_EQ(end->GetPeerCredentials(peer), 0);
    EXPECT_EQ(peer.uid, geteuid());
    EXPECT_EQ(peer.pid, getpid());
  }
}

}  // namespace
}  // namespace velmor::os
