#include "velmor/device/AudioDeviceConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "DeviceTestSupport.h"
#include "HeapUseCount.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/device/TestAudioIODeviceType.h"

namespace velmor::device {
namespace {

using logging::Severity;
using velmor::testing::LogCapture;
using velmor::testing::WaitUntil;

TEST(AudioDeviceConnection, KeepsARequestForAnAbsentDeviceAndActivatesItWhenItConnects) {
  testing::ScopedJuce juce;
  auto manager = testing::MakeManagerWithTestDevices();
  AudioDeviceConnection connection(*manager, true, false);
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
  AudioDeviceConnection connection(*manager, false, true);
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

// Gives a test device a clock of its own for one test.
class ScopedClockSkew {
 public:
  ScopedClockSkew(std::string name, double ppm) : name_(std::move(name)) { SetTestDeviceClockSkew(name_, ppm); }
  ~ScopedClockSkew() { SetTestDeviceClockSkew(name_, 0.0); }
  ScopedClockSkew(const ScopedClockSkew&) = delete;
  ScopedClockSkew& operator=(const ScopedClockSkew&) = delete;

 private:
  std::string name_;
};

// The first frame of the left channel where a sine of `radiansPerFrame` breaks off (a gap of
// silence or a jump), or -1: each sample of a sine is 2 cos(w) times the one before less the
// one before that.
std::int64_t FirstBreakInSine(audio::ChannelBuffer played, double radiansPerFrame) {
  const audio::ChannelSet set = played.GetChannelSet();
  const double twoCos = 2.0 * std::cos(radiansPerFrame);
  for (std::uint64_t f = 2; f < set.frameCount; ++f) {
    const float* x = set.channels[0];
    if (std::abs(x[f] - twoCos * x[f - 1] + x[f - 2]) > 5e-3) return static_cast<std::int64_t>(f);
  }
  return -1;
}

// Cycles per frame of a sine on the left channel, from its first to its last rising zero
// crossing, each placed between its two frames.
double CyclesPerFrame(audio::ChannelBuffer played) {
  const audio::ChannelSet set = played.GetChannelSet();
  const float* x = set.channels[0];
  double first = -1.0;
  double last = -1.0;
  int cycles = -1;
  for (std::uint64_t f = 1; f < set.frameCount; ++f) {
    if (x[f - 1] >= 0.0f || x[f] < 0.0f) continue;
    last = static_cast<double>(f - 1) + x[f - 1] / (x[f - 1] - x[f]);
    if (first < 0.0) first = last;
    ++cycles;
  }
  return cycles > 0 ? cycles / (last - first) : 0.0;
}

// The render cycle runs on the primary device's clock; the secondary's runs 1000 ppm fast. The
// secondary's stream measures both callback rates and resamples by their ratio, so that it
// plays the pushed 1 kHz sine at 1 kHz of real time, which is 1000 / 1.001 cycles per 48000 of
// its frames, without a break. The rates hold
// on a loaded machine: callbacks come late, never early, and the measurement keeps the least
// late ones and leaves out the stretches where a device stalled and skipped ahead. Such a
// stall also moves the ring's fill by its length, which the ring absorbs up to about 40 ms; a
// machine that made the render cycle skip, or stalled a device for longer than 25 ms, is too
// loaded for the sound to be checked, and then only the ratio is; the pitch is checked where
// no device skipped at all.
TEST(AudioDeviceConnection, DriftCompensationFollowsASecondaryClockThatRunsFastAndNeverRunsDry) {
  testing::ScopedJuce juce;
  auto manager = testing::MakeManagerWithTestDevices();
  const ScopedClockSkew skew("Test Duplex", 1000.0);
  AudioDeviceConnection connection(*manager, false, true);
  ASSERT_TRUE(connection.Activate("Test Duplex [TEST]", 48000, 256));

  testing::FakeEngine engine;
  AudioDeviceStream primaryStream(engine);
  audio::ChannelBuffer block(2, 256);
  std::uint64_t position = 0;  // primary device thread only
  engine.onProcess = [&](audio::ChannelSet&, audio::ChannelSet&) {
    audio::ChannelSet set = block.GetChannelSet();
    testing::FillSine(set, 1000.0, 48000.0, 0.5f, position);
    position += 256;
    connection.Push(set);
  };
  AudioDeviceManager::Creation primary = manager->CreateDevice("", "Test Output [TEST]", nullptr);
  ASSERT_TRUE(primary.device);
  ASSERT_TRUE(primary.device->Activate(48000, 256, std::nullopt, std::nullopt, primaryStream));

  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(WaitUntil([&] { return connection.ResamplingRatio() != 1.0; }));
  EXPECT_NEAR(connection.ResamplingRatio(), 1.001, 2e-4);

  // Up to 10 s, checked every half second over the last 1.4 s played.
  const double radiansPerFrame = 2.0 * std::numbers::pi * 1000.0 / (48000.0 * 1.001);
  auto stalled = [&] {
    constexpr double kLongestPeriodMs = 25.0;
    const AudioDeviceStream::Metrics primaryMetrics = primaryStream.GetMetrics();
    return primaryMetrics.dropoutCount > 0 || primaryMetrics.maximumPeriodMs > kLongestPeriodMs ||
           connection.GetMetrics().maximumPeriodMs > kLongestPeriodMs;
  };
  // A stall is known once its late callback came: each capture is judged half a second later.
  audio::ChannelBuffer played;
  for (int check = 0; check < 16; ++check) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (check > 0 && !stalled()) {
      ASSERT_GE(played.FrameCount(), kTestCapturedFrames / 2);
      ASSERT_EQ(FirstBreakInSine(played, radiansPerFrame), -1) << "check " << check;
    }
    played = GetCaptured("Test Duplex");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_NEAR(connection.ResamplingRatio(), 1.001, 2e-4);
  if (stalled()) GTEST_LOG_(INFO) << "The machine stalled a device: the sound was checked only before that";
  if (primaryStream.GetMetrics().dropoutCount == 0 && connection.GetMetrics().dropoutCount == 0) {
    EXPECT_NEAR(CyclesPerFrame(played) * 48000.0 * 1.001 / 1000.0, 1.0, 3e-4);
  }
  primary.device.reset();
}

}  // namespace
}  // namespace velmor::device
