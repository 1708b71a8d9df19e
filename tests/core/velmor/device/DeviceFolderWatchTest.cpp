#include "velmor/device/DeviceFolderWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"

namespace velmor::device {
namespace {

using velmor::testing::WaitUntil;

class DeviceFolderWatchTest : public ::testing::Test {
 protected:
  std::unique_ptr<DeviceFolderWatch> StartWatch(std::chrono::milliseconds pollInterval) {
    return std::make_unique<DeviceFolderWatch>(folder_, [this] { changes_.fetch_add(1); }, pollInterval);
  }
  // Waits for a change notice beyond `seen`.
  bool ChangedAfter(int seen) {
    return WaitUntil([&] { return changes_.load() > seen; });
  }

  std::filesystem::path folder_ = velmor::testing::TestHome() / "snd";
  std::atomic<int> changes_{0};
};

// With an hour between polls, only inotify can see the nodes; the watch still stops at once.
TEST_F(DeviceFolderWatchTest, SeesNodesComeAndGoInAnExistingFolder) {
  std::filesystem::create_directories(folder_);
  auto watch = StartWatch(std::chrono::hours(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ofstream(folder_ / "pcmC0D0p").put('x');
  ASSERT_TRUE(ChangedAfter(0));
  const int seen = changes_.load();
  std::filesystem::remove(folder_ / "pcmC0D0p");
  EXPECT_TRUE(ChangedAfter(seen));
  watch.reset();
  std::filesystem::remove_all(folder_);
}

// A machine without sound cards: no notices and no log lines until the folder appears, then
// the poll notices it and the watch follows what happens inside.
TEST_F(DeviceFolderWatchTest, WaitsQuietlyForAMissingFolderAndFollowsItOnceItAppears) {
  std::filesystem::remove_all(folder_);
  velmor::testing::LogCapture log;
  auto watch = StartWatch(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(changes_.load(), 0);
  EXPECT_TRUE(log.Lines().empty());

  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "controlC0").put('x');
  ASSERT_TRUE(ChangedAfter(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int seen = changes_.load();
  std::ofstream(folder_ / "pcmC0D0c").put('x');
  ASSERT_TRUE(ChangedAfter(seen));

  const int beforeRemoval = changes_.load();
  std::filesystem::remove_all(folder_);
  EXPECT_TRUE(ChangedAfter(beforeRemoval));
}

}  // namespace
}  // namespace velmor::device
