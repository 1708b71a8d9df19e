#include "velmor/device/AudioDeviceConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DeviceTestSupport.h"
#include "HeapUseCount.h"
#include "support/LogCapture.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::device {
namespace {

using logging::Severity;
using velmor::testing::LogCapture;

TEST(AudioDeviceConnection, KeepsARequestForAnAbsentDeviceAndActivatesItWhenItConnects) {
  testing::ScopedJuce juce;
  auto manager = testing::MakeManagerWithTestDevices();
  AudioDeviceConnection connection(*manager, true);
  LogCapture log;
  UnplugTestDevice("Test Duplex");
  manager->ProcessChanges();
  EXPECT_FALSE(connection.Activate("Test Duplex [TEST]", 48000, 256));
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Warning,
                           "Device requested for activation is not connected: Test Duplex [TEST]"));
  EXPECT_FALSE(connection.IsActive());

  PlugTestDevice("Test Duplex", AudioDeviceKind::InputOutput);
  manager->ProcessChanges();
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Info,
                           "Recovering activation for connected device: Test Duplex [TEST]"));
  EXPECT_TRUE(connection.IsActive());
  EXPECT_FALSE(connection.Activate("Test Output [TEST]", 48000, 256));

  audio::ChannelBuffer block(2, 256);
  connection.Push(block.GetChannelSet());
  connection.Deactivate();
  EXPECT_FALSE(connection.IsActive());
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Info, "Deactivated audio device: Test Duplex [TEST]"));
  EXPECT_TRUE(connection.Activate("Test Output [TEST]", 48000, 256));
}

// The render thread pushes without a pause while the main thread closes and reopens the device:
// each closed stream must be freed by the main thread, never by a Push holding the last use.
TEST(AudioDeviceConnection, ThePushingThreadNeverFreesOrAllocatesWhileTheDeviceIsReopened) {
  testing::ScopedJuce juce;
  auto manager = testing::MakeManagerWithTestDevices();
  AudioDeviceConnection connection(*manager, false);
  audio::ChannelBuffer block(2, 256);
  std::atomic<bool> rendering{true};
  std::uint64_t heapUses = 0;
  std::thread render([&] {
    const testing::ScopedHeapUseCount count;
    while (rendering.load(std::memory_order_relaxed)) connection.Push(block.GetChannelSet());
    heapUses = count.Count();
  });
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(connection.Activate("Test Output [TEST]", 48000, 256));
    connection.Update();
    connection.Deactivate();
  }
  rendering.store(false);
  render.join();
  EXPECT_EQ(heapUses, 0u);
}

}  // namespace
}  // namespace velmor::device
