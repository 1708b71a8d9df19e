#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/TestFolders.h"
#include "velmor/os/Threads.h"

namespace velmor::os {
namespace {

TEST(ThreadsTest, ThreadNamesAreCutToFifteenBytesAtACharacterBoundary) {
  EXPECT_EQ(KernelThreadName("Short"), "Short");
  EXPECT_EQ(KernelThreadName("StudioOperationQueue Worker"), "StudioOperation");
  // "é" takes two bytes; cutting at 15 would split it.
  EXPECT_EQ(KernelThreadName("abcdefghijklmn\xC3\xA9z"), "abcdefghijklmn");

  std::thread([] {
    EXPECT_TRUE(SetCurrentThreadName("Audio Graph Worker"));
    EXPECT_EQ(CurrentThreadName(), "Audio Graph Wor");
  }).join();
}

TEST(ThreadsTest, LowestPriorityCanAlwaysBeSet) {
  std::thread([] { EXPECT_TRUE(SetCurrentThreadPriority(ThreadPriority::Lowest)); }).join();
}

void WriteTopology(const std::filesystem::path& cpu, int package, int core) {
  std::filesystem::create_directories(cpu / "topology");
  std::ofstream(cpu / "topology" / "physical_package_id") << package << "\n";
  std::ofstream(cpu / "topology" / "core_id") << core << "\n";
}

TEST(ThreadsTest, PhysicalCoresAreUniquePackageAndCorePairs) {
  const std::filesystem::path root = testing::MakeTestFolder("cpu");
  WriteTopology(root / "cpu0", 0, 0);
  WriteTopology(root / "cpu1", 0, 0);  // hyper-thread sibling
  WriteTopology(root / "cpu2", 0, 1);
  WriteTopology(root / "cpu3", 1, 0);  // same core id on another package
  std::filesystem::create_directories(root / "cpufreq");
  std::filesystem::create_directories(root / "cpu4");  // offline, no topology
  EXPECT_EQ(CountPhysicalCores(root.string()), 3u);
  EXPECT_EQ(CountPhysicalCores((root / "missing").string()), 0u);
  EXPECT_GE(PhysicalCoreCount(), 1u);
  EXPECT_GE(HardwareThreadCount(), 1u);
}

}  // namespace
}  // namespace velmor::os
