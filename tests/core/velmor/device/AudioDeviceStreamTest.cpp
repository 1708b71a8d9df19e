#include "velmor/device/AudioDeviceStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "DeviceTestSupport.h"
#include "HeapUseCount.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/device/TestAudioCapture.h"

namespace velmor::device {
namespace {

using logging::Severity;
using velmor::testing::LogCapture;
using velmor::testing::WaitUntil;

// A value printed by sox's `stat` of the file's first channel, such as "Rough   frequency". (Over
// both channels at once, sox reads interleaved pairs and understates the frequency.)
double SoxStat(const std::string& file, const std::string& name) {
  const std::string output = testing::RunCommand("sox '" + file + "' -n remix 1 stat");
  const std::size_t at = output.find(name + ":");
  return at == std::string::npos ? -1.0 : std::stod(output.substr(at + name.size() + 1));
}

std::string CaptureFile(const std::string& name) {
  return (velmor::testing::TestHome() / name).string();
}

class AudioDeviceStreamTest : public ::testing::Test {
 protected:
  std::unique_ptr<AudioDevice> Start(const std::string& input, const std::string& output, double rate, int size) {
    AudioDeviceManager::Creation created = manager_->CreateDevice(input, output, nullptr);
    EXPECT_EQ(created.code, 0) << created.error;
    if (!created.device || !created.device->Activate(rate, size, std::nullopt, std::nullopt, stream_)) return nullptr;
    return std::move(created.device);
  }

  // Keeps the output ring full from the engine side, one block of `fill` at a time.
  void KeepOutputFull(std::function<void(audio::ChannelSet&)> fill) {
    engine_.onProcess = [this, fill = std::move(fill)](audio::ChannelSet&, audio::ChannelSet&) {
      audio::ChannelSet block = pushed_.GetChannelSet();
      while (stream_.OutputRing()->FreeBlocks() > 0) {
        fill(block);
        stream_.Push(block);
      }
    };
  }

  testing::ScopedJuce juce_;
  std::unique_ptr<AudioDeviceManager> manager_ = testing::MakeManagerWithTestDevices();
  testing::FakeEngine engine_;
  AudioDeviceStream stream_{engine_};
  audio::ChannelBuffer pushed_;
};

TEST_F(AudioDeviceStreamTest, RefusesPushesBeforeItIsPreparedWithOneWarningFromTheMainThread) {
  LogCapture log;
  audio::ChannelBuffer block(2, 256);
  EXPECT_FALSE(stream_.Push(block.GetChannelSet()));
  EXPECT_FALSE(stream_.Push(block.GetChannelSet()));
  EXPECT_TRUE(log.Messages(logging::channel::Device, Severity::Warning).empty()) << "the engine thread logged";
  stream_.LogRefusedPushes();
  stream_.LogRefusedPushes();
  EXPECT_EQ(log.Messages(logging::channel::Device, Severity::Warning),
            std::vector<std::string>{"Prepare must be called to initialize the buffers and other required variables "
                                     "prior to processing any audio."});
  EXPECT_EQ(stream_.SampleRate(), 0.0);
  stream_.AboutToStart(256, 48000, 6, 8, {});
  EXPECT_EQ(engine_.start.outputs, 2u);
  EXPECT_EQ(engine_.start.inputs, 6u);
  EXPECT_EQ(stream_.InputRing()->Channels(), 6u);
  EXPECT_EQ(stream_.Prepared(), 256u);
}

TEST_F(AudioDeviceStreamTest, StartsTheEngineAndCallsItOnTheDeviceThreadWithTheOutputFilled) {
  pushed_.Allocate(2, 256);
  float next = 1.0f;
  std::atomic<int> matched{0};
  float expected = 0.0f;  // device thread only
  engine_.onProcess = [&](audio::ChannelSet&, audio::ChannelSet& output) {
    if (expected != 0.0f && output.channels[1][255] == expected) matched.fetch_add(1);
    audio::ChannelSet block = pushed_.GetChannelSet();
    for (std::uint64_t c = 0; c < 2; ++c) std::fill_n(block.channels[c], 256, next);
    expected = stream_.Push(block) ? next : 0.0f;
    next += 1.0f;
  };
  auto device = Start("Test Duplex [TEST]", "Test Duplex [TEST]", 48000, 256);
  ASSERT_TRUE(device);
  EXPECT_EQ(engine_.start.bufferSize, 256u);
  EXPECT_EQ(engine_.start.sampleRate, 48000.0);
  EXPECT_EQ(engine_.start.inputs, 2u);
  EXPECT_EQ(engine_.start.outputs, 2u);
  EXPECT_EQ(engine_.start.maxRenderWorkers, 8u);
  EXPECT_FALSE(engine_.start.hasObserverFactory);
  ASSERT_TRUE(WaitUntil([&] { return matched.load() >= 10; }));
  EXPECT_TRUE(engine_.processOnDeviceThread.load());
  EXPECT_TRUE(engine_.processMarkedRealtime.load());
  device.reset();
  EXPECT_EQ(engine_.stopped.load(), 1);
  EXPECT_EQ(stream_.Prepared(), 0u);
}

// What holds however loaded the machine is: a device paced on absolute deadlines never runs
// ahead of real time and never catches up in a burst. How close it keeps to real time is a
// speed figure: bench/AudioDeviceBench.cpp measures the period error.
TEST_F(AudioDeviceStreamTest, TheTestOutputNeverRunsAheadOfRealTimeAndNeverAllocates) {
  pushed_.Allocate(2, 256);
  KeepOutputFull([](audio::ChannelSet& block) { block.ClearFrames(0, block.frameCount); });
  auto device = Start("", "Test Output [TEST]", 48000, 256);
  ASSERT_TRUE(device);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const AudioDeviceStream::Metrics metrics = stream_.GetMetrics();
  const double elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  device.reset();
  EXPECT_GT(metrics.count, 0u);
  EXPECT_LE(static_cast<double>(metrics.count), elapsedSeconds * 48000.0 / 256.0 + 1.0);
  EXPECT_GE(metrics.meanPeriodMs, 5.333 - 0.5);
  EXPECT_EQ(metrics.allocationCount, 0u);
}

TEST_F(AudioDeviceStreamTest, TheExportReadsPushedBlocksWithoutADevice) {
  stream_.AboutToStart(1024, 44100, 0, 2, {});
  EXPECT_EQ(engine_.start.bufferSize, 1024u);
  audio::ChannelBuffer block(2, 1024);
  audio::ChannelSet source = block.GetChannelSet();
  testing::FillSine(source, 1000, 44100, 0.5f, 0);
  source.channels[1][7] = 0.25f;
  ASSERT_TRUE(stream_.Push(source));
  audio::ChannelBuffer read(2, 1024);
  audio::ChannelSet destination = read.GetChannelSet();
  ASSERT_TRUE(stream_.ReadExport(destination, 3'000'000));
  for (std::uint64_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(source.channels[c], source.channels[c] + 1024, destination.channels[c]));
  }

  LogCapture log;
  audio::ChannelBuffer tooLarge(2, 1025);
  audio::ChannelSet large = tooLarge.GetChannelSet();
  ASSERT_TRUE(stream_.Push(source));
  EXPECT_FALSE(stream_.ReadExport(large, 3'000'000));
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Warning, "Invalid export output channel set size"));

  ASSERT_TRUE(stream_.ReadExport(destination, 1000));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(stream_.ReadExport(destination, 1000));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::microseconds(1000));
}

// Callbacks that split blocks or span several, as some drivers make: whole blocks go straight
// through and split ones through staging, and both keep the sample order. Frames the dry ring
// cannot fill and device channels beyond the ring's are silent.
TEST_F(AudioDeviceStreamTest, CallbacksOfAnySizeKeepTheSampleOrderBothWays) {
  constexpr std::uint64_t kBlock = 64;
  constexpr std::uint64_t kFrames = 4 * kBlock;
  stream_.AboutToStart(kBlock, 48000, 2, 3, {});
  audio::ChannelBuffer ramp(2, kFrames);
  audio::ChannelSet rampSet = ramp.GetChannelSet();
  for (std::uint64_t c = 0; c < 2; ++c) {
    for (std::uint64_t f = 0; f < kFrames; ++f) rampSet.channels[c][f] = 1.0f + f + c * 1000.0f;
  }
  ASSERT_TRUE(stream_.Push(rampSet));

  audio::ChannelBuffer played(3, kFrames + kBlock);
  audio::ChannelSet playedSet = played.GetChannelSet();
  std::uint64_t at = 0;
  for (const std::uint64_t frames : {40, 88, 128, 64}) {
    for (std::uint64_t c = 0; c < 3; ++c) std::fill_n(playedSet.channels[c] + at, frames, 7.0f);
    audio::ChannelSet input = audio::ChannelSet::FrameRange(rampSet, at % kFrames, frames);
    audio::ChannelSet output = audio::ChannelSet::FrameRange(playedSet, at, frames);
    stream_.Process(input, output);
    at += frames;
  }
  for (std::uint64_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(rampSet.channels[c], rampSet.channels[c] + kFrames, playedSet.channels[c])) << c;
    EXPECT_TRUE(std::all_of(playedSet.channels[c] + kFrames, playedSet.channels[c] + at, [](float v) { return v == 0; }));
  }
  EXPECT_TRUE(std::all_of(playedSet.channels[2], playedSet.channels[2] + at, [](float v) { return v == 0; }));
  EXPECT_EQ(stream_.GetMetrics().dropoutCount, 1u);

  audio::ChannelBuffer captured(2, kFrames);
  audio::ChannelSet capturedSet = captured.GetChannelSet();
  ASSERT_TRUE(stream_.InputRing()->Read(capturedSet, 4, 0));
  for (std::uint64_t c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(rampSet.channels[c], rampSet.channels[c] + kFrames, capturedSet.channels[c])) << c;
  }
}

// Once the ring has delivered, a dry callback is a dropout, unless the engine is idle and
// sleeps on purpose.
TEST_F(AudioDeviceStreamTest, ADryRingIsADropoutOnlyWhileTheEngineIsNotIdle) {
  constexpr std::uint64_t kBlock = 64;
  stream_.AboutToStart(kBlock, 48000, 0, 2, {});
  audio::ChannelBuffer block(2, kBlock);
  audio::ChannelBuffer played(2, kBlock);
  audio::ChannelSet input;
  input.frameCount = kBlock;
  audio::ChannelSet output = played.GetChannelSet();
  ASSERT_TRUE(stream_.Push(block.GetChannelSet()));
  stream_.Process(input, output);
  stream_.SetIdle(true);
  stream_.Process(input, output);
  stream_.Process(input, output);
  EXPECT_EQ(stream_.GetMetrics().dropoutCount, 0u);
  stream_.SetIdle(false);
  stream_.Process(input, output);
  EXPECT_EQ(stream_.GetMetrics().dropoutCount, 1u);
}

// Before its rates are measured a drift-compensated stream resamples at 1, which must give the
// pushed frames back exactly, through callbacks of any size. It waits until half its ring is
// queued, counts a dropout when the ring runs dry once it played, and never allocates.
TEST_F(AudioDeviceStreamTest, ADriftCompensatedStreamStartsAtHalfItsRingAndPlaysThePushedFrames) {
  constexpr std::uint64_t kBlock = 64;
  // An engine that does nothing, so that the heap count sees the stream alone.
  class SilentEngine : public AudioDevice::AudioListener {
    void AboutToStart(std::uint64_t, double, std::uint64_t, std::uint64_t, const ThreadDescription&) override {}
    void Process(audio::ChannelSet&, audio::ChannelSet&) override {}
    void Stopped() override {}
  } silentEngine;
  AudioDeviceStream drifting(silentEngine, true);
  drifting.AboutToStart(kBlock, 48000, 0, 2, {});
  const std::uint64_t half = drifting.OutputRing()->PoolBlocks() / 2;
  audio::ChannelBuffer ramp(2, kBlock);
  audio::ChannelSet rampSet = ramp.GetChannelSet();
  float next = 1.0f;
  auto pushBlock = [&] {
    for (std::uint64_t f = 0; f < kBlock; ++f) {
      rampSet.channels[0][f] = next;
      rampSet.channels[1][f] = -next;
      next += 1.0f;
    }
    return drifting.Push(rampSet);
  };
  audio::ChannelBuffer played(3, 4 * kBlock);
  audio::ChannelSet noInput;
  std::vector<float> left;
  left.reserve(16 * kBlock);
  const testing::ScopedHeapUseCount heap;
  auto play = [&](std::uint64_t frames) {
    audio::ChannelSet output = audio::ChannelSet::FrameRange(played.GetChannelSet(), 0, frames);
    noInput.frameCount = frames;
    drifting.Process(noInput, output);
    for (std::uint64_t f = 0; f < frames; ++f) {
      EXPECT_EQ(output.channels[1][f], -output.channels[0][f]);
      EXPECT_EQ(output.channels[2][f], 0.0f);
    }
    left.insert(left.end(), output.channels[0], output.channels[0] + frames);
  };
  for (std::uint64_t b = 1; b < half; ++b) ASSERT_TRUE(pushBlock());
  play(kBlock);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; }));
  left.clear();
  ASSERT_TRUE(pushBlock());
  for (const std::uint64_t frames : {40, 88, 128, 64, 100}) {
    play(frames);
    ASSERT_TRUE(pushBlock());
  }
  EXPECT_EQ(drifting.GetMetrics().dropoutCount, 0u);
  // Then dry: what is queued plays out, and the rest is silence and a dropout.
  play(4 * kBlock);
  play(4 * kBlock);
  const auto firstSilent = std::find(left.begin(), left.end(), 0.0f);
  ASSERT_NE(firstSilent, left.end());
  for (auto at = left.begin(); at != firstSilent; ++at) ASSERT_EQ(*at, static_cast<float>(at - left.begin() + 1));
  EXPECT_GE(firstSilent - left.begin(), static_cast<std::ptrdiff_t>(next) - 1 - static_cast<std::ptrdiff_t>(kBlock));
  EXPECT_TRUE(std::all_of(firstSilent, left.end(), [](float v) { return v == 0.0f; }));
  EXPECT_EQ(drifting.GetMetrics().dropoutCount, 1u);
  EXPECT_EQ(heap.Count(), 0u);
  EXPECT_EQ(drifting.ResamplingRatio(), 1.0);
}

TEST_F(AudioDeviceStreamTest, TheDuplexDeviceReturnsItsOutputOneBlockLater) {
  pushed_.Allocate(2, 64);
  constexpr std::uint64_t kImpulseFrame = 10;
  std::atomic<int> playedAt{-1};
  std::atomic<int> heardAt{-1};
  int callback = 0;  // device thread only
  engine_.onProcess = [&](audio::ChannelSet& input, audio::ChannelSet& output) {
    if (callback == 3) {
      audio::ChannelSet block = pushed_.GetChannelSet();
      block.ClearFrames(0, 64);
      block.channels[0][kImpulseFrame] = 1.0f;
      stream_.Push(block);
    }
    if (output.channels[0][kImpulseFrame] == 1.0f) playedAt.store(callback);
    if (input.channels[0][kImpulseFrame] == 1.0f) heardAt.store(callback);
    ++callback;
  };
  auto device = Start("Test Duplex [TEST]", "Test Duplex [TEST]", 48000, 64);
  ASSERT_TRUE(device);
  ASSERT_TRUE(WaitUntil([&] { return heardAt.load() >= 0; }));
  device.reset();
  EXPECT_EQ(playedAt.load(), 4);
  EXPECT_EQ(heardAt.load(), 5);
}

TEST_F(AudioDeviceStreamTest, TheTestInputDeliversA440HzSineAtHalfScaleThroughTheInputRing) {
  const std::string file = CaptureFile("input.wav");
  std::unique_ptr<TestAudioCapture> capture = TestAudioCapture::Open(file, 48000, 256);
  ASSERT_TRUE(capture);
  audio::ChannelBuffer block(2, 256);
  std::atomic<int> blocks{0};
  engine_.onProcess = [&](audio::ChannelSet&, audio::ChannelSet&) {
    audio::ChannelSet read = block.GetChannelSet();
    while (stream_.InputRing()->Read(read, 1, 0)) {
      capture->Push(read.channels[0], read.channels[1]);
      blocks.fetch_add(1);
    }
  };
  auto device = Start("Test Input [TEST]", "", 48000, 256);
  ASSERT_TRUE(device);
  ASSERT_TRUE(WaitUntil([&] { return blocks.load() >= 190; }));
  device.reset();
  capture.reset();
  EXPECT_NEAR(SoxStat(file, "Rough   frequency"), 440, 3);
  EXPECT_NEAR(SoxStat(file, "Maximum amplitude"), 0.5, 0.001);
}

TEST_F(AudioDeviceStreamTest, TheTestOutputWritesWhatItPlaysToTheCaptureFile) {
  const std::string file = CaptureFile("capture.wav");
  velmor::testing::ScopedEnvironment environment("VELMOR_TEST_AUDIO_CAPTURE", file);
  constexpr std::uint64_t kBlocks = 375;  // 2.0 s of 256 frames at 48 kHz
  pushed_.Allocate(2, 256);
  std::uint64_t position = 0;  // device thread only
  engine_.onProcess = [&](audio::ChannelSet&, audio::ChannelSet&) {
    audio::ChannelSet block = pushed_.GetChannelSet();
    while (position < kBlocks * 256 && stream_.OutputRing()->FreeBlocks() > 0) {
      testing::FillSine(block, 1000, 48000, 0.5f, position);
      stream_.Push(block);
      position += 256;
    }
  };
  auto device = Start("", "Test Output [TEST]", 48000, 256);
  ASSERT_TRUE(device);
  ASSERT_TRUE(WaitUntil([&] { return engine_.processCalls.load() >= static_cast<int>(kBlocks) + 1; }));
  device.reset();
  EXPECT_EQ(testing::RunCommand("soxi -r '" + file + "'"), "48000\n");
  EXPECT_EQ(testing::RunCommand("soxi -c '" + file + "'"), "2\n");
  EXPECT_NEAR(std::stod(testing::RunCommand("soxi -D '" + file + "'")), 2.0, 0.02);
  EXPECT_NEAR(SoxStat(file, "Rough   frequency"), 1000, 5);
  EXPECT_NEAR(SoxStat(file, "Maximum amplitude"), 0.5, 0.001);
  EXPECT_NE(testing::RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file + "'")
                .find("pcm_f32le"),
            std::string::npos);
}

}  // namespace
}  // namespace velmor::device
