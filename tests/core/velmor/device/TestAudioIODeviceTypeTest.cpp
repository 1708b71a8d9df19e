#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "support/WaitUntil.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::device {
namespace {

using velmor::testing::WaitUntil;

// The frames from the first that is not silent on: each one more than the one before on the
// left and its negation on the right, as pushed below. True when they are.
bool IsOneRamp(const audio::ChannelBuffer& captured, std::uint64_t& rampFrames) {
  audio::ChannelBuffer copy = captured;
  const audio::ChannelSet set = copy.GetChannelSet();
  std::uint64_t first = 0;
  while (first < set.frameCount && set.channels[0][first] == 0.0f) ++first;
  rampFrames = set.frameCount - first;
  for (std::uint64_t f = first; f < set.frameCount; ++f) {
    if (set.channels[1][f] != -set.channels[0][f]) return false;
    if (f > first && set.channels[0][f] != set.channels[0][f - 1] + 1.0f) return false;
  }
  return true;
}

// Read while the device plays, the ring of recent output holds what was played, in order and
// never torn by the writes it races with; once the device closed it keeps the last frames.
TEST(TestAudioIODeviceType, GetCapturedReturnsTheRecentOutputInOrderAlsoWhileItPlays) {
  testing::ScopedJuce juce;
  auto manager = testing::MakeManagerWithTestDevices();
  testing::FakeEngine engine;
  AudioDeviceStream stream(engine);
  audio::ChannelBuffer pushed(2, 2048);
  float next = 1.0f;  // device thread only
  engine.onProcess = [&](audio::ChannelSet&, audio::ChannelSet&) {
    audio::ChannelSet block = pushed.GetChannelSet();
    while (stream.OutputRing()->FreeBlocks() > 0) {
      for (std::uint64_t f = 0; f < 2048; ++f) {
        block.channels[0][f] = next + static_cast<float>(f);
        block.channels[1][f] = -block.channels[0][f];
      }
      stream.Push(block);
      next += 2048.0f;
    }
  };
  AudioDeviceManager::Creation created = manager->CreateDevice("", "Test Output [TEST]", nullptr);
  ASSERT_TRUE(created.device);
  ASSERT_TRUE(created.device->Activate(96000, 2048, std::nullopt, std::nullopt, stream));
  // A read while the device plays drops the frames overwritten while it copied them, so it
  // holds fewer than the ring when copying is slow (as under a sanitizer), but never torn ones.
  std::uint64_t rampFrames = 0;
  int reads = 0;
  ASSERT_TRUE(WaitUntil([&] {
    ++reads;
    EXPECT_TRUE(IsOneRamp(GetCaptured("Test Output"), rampFrames)) << "read " << reads;
    // Until the ring went round twice.
    return engine.processCalls.load() > static_cast<int>(2 * kTestCapturedFrames / 2048) && rampFrames > 0;
  }));
  created.device.reset();

  const audio::ChannelBuffer last = GetCaptured("Test Output");
  EXPECT_EQ(last.FrameCount(), kTestCapturedFrames);
  EXPECT_TRUE(IsOneRamp(last, rampFrames));
  EXPECT_EQ(rampFrames, kTestCapturedFrames);
  EXPECT_EQ(GetCaptured("Test Output").FrameCount(), kTestCapturedFrames);
  EXPECT_EQ(GetCaptured("nope").FrameCount(), 0u);
}

}  // namespace
}  // namespace velmor::device
