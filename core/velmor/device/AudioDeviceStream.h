#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "velmor/audio/BlockFifo.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDevice.h"
#include "velmor/device/AudioDeviceDrift.h"
#include "velmor/device/CallbackClock.h"

namespace velmor::device {

// The lock-free meeting point of a device callback and the engine: an input ring carrying
// every opened input channel and an output ring of at most 2 channels, both in blocks of the
// device buffer size, plus the callback's timing metrics. Also serves the export, which reads
// the output ring without a device.
//
// Threads: AboutToStart and Stopped run while nothing pushes or reads (the engine hears of
// both); Process runs on the device thread; Push on the engine's; ReadExport on the export's.
class AudioDeviceStream : public AudioDevice::AudioListener {
 public:
  struct Metrics {
    std::uint64_t count = 0;  // device callbacks
    std::uint64_t dropoutCount = 0;
    double minimumPeriodMs = 0.0;
    double maximumPeriodMs = 0.0;
    double meanPeriodMs = 0.0;
    std::uint64_t allocationCount = 0;  // the callback never allocates
  };

  // `engine` hears AboutToStart, Process and Stopped after the stream; it must outlive it. The
  // first stream of the process measures the callback clock's rate, which takes about 10 ms.
  // With compensateDrift the device, which runs on a clock of its own, reads the output ring
  // through a resampler at the ratio of the measured callback rates of both sides, measured
  // once the stream has run for about a second; the ring is then four times as long.
  explicit AudioDeviceStream(AudioDevice::AudioListener& engine, bool compensateDrift = false);
  ~AudioDeviceStream() override;

  // Sizes the rings for the device (outputs cut to 2, inputs to 64), resets the metrics and
  // forwards with the cut channel counts. Allocates.
  void AboutToStart(std::uint64_t bufferSize, double sampleRate, std::uint64_t inputs, std::uint64_t outputs,
                    const ThreadDescription& threads) override;
  // Device thread: measures the period, queues the input in whole blocks, fills the output
  // from the ring (zeros, and a dropout once it has delivered, when it runs dry) and then
  // calls the engine.
  void Process(audio::ChannelSet& input, audio::ChannelSet& output) override;
  // Marks the stream unprepared, resets the metrics and forwards.
  void Stopped() override;

  // Engine thread: queues the whole blocks of `output`. False when not prepared (noted for
  // LogRefusedPushes, since the engine thread never logs) or when the ring has no room.
  bool Push(const audio::ChannelSet& output);
  // Main thread: logs a WARNING, once per preparation, when Push was called unprepared.
  void LogRefusedPushes();
  // Export thread: takes one block of the output ring into `output` (frames ≤ one block),
  // polling every 3 µs for at most timeoutMicroseconds. False on time-out, when not prepared,
  // or for a set larger than a block.
  bool ReadExport(audio::ChannelSet& output, std::uint64_t timeoutMicroseconds);

  // Device buffer size once prepared, else 0.
  std::uint64_t Prepared() const { return prepared_.load(std::memory_order_acquire); }
  // 0 before prepared.
  double SampleRate() const;
  // Frames an input waits before the engine can read it: one staging block.
  std::uint64_t BufferedInputFrames() const { return Prepared(); }
  // The rings; null before the first AboutToStart. Consumer and producer rules as above.
  audio::BlockFifo* InputRing() { return input_.get(); }
  audio::BlockFifo* OutputRing() { return output_.get(); }

  // Set by the engine when it starts: the next period is not measured.
  void MarkStarted();
  // Any thread.
  void SetIdle(bool idle) { idle_.store(idle, std::memory_order_relaxed); }
  // Device thread: dropouts the driver reported itself.
  void AddDropouts(std::uint64_t count);
  // Any thread; reading while the device runs gives a consistent-enough snapshot.
  Metrics GetMetrics() const;
  // Any thread: device frames per pushed frame with drift compensation once measured, else 1.
  double ResamplingRatio() const { return drift_ ? drift_->Ratio() : 1.0; }
  // Any thread. A running device thread repeats the reset at its next callback, so that a
  // callback under way cannot write back older counts.
  void ResetMetrics();

 private:
  void ClearMetrics();
  void MeasurePeriod(std::int64_t nowNs);
  void QueueInput(const audio::ChannelSet& input);
  void FillOutput(audio::ChannelSet& output, std::int64_t nowNs);
  // Copies whole queued blocks into the first `channels` channels; returns the frames filled.
  std::uint64_t CopyOutput(audio::ChannelSet& output, std::uint64_t channels);

  AudioDevice::AudioListener& engine_;
  // Read in every callback and push, so it must cost little; both sides of the drift
  // measurement use it.
  const CallbackClock& clock_;
  std::unique_ptr<audio::BlockFifo> input_;
  std::unique_ptr<audio::BlockFifo> output_;
  const std::unique_ptr<AudioDeviceDrift> drift_;  // null without drift compensation
  audio::ChannelBuffer inputStaging_;
  audio::ChannelBuffer outputStaging_;
  // Views of the staging blocks, made once when preparing.
  audio::ChannelSet inputStagingView_;
  audio::ChannelSet outputStagingView_;
  std::uint64_t inputStaged_ = 0;   // device thread
  std::uint64_t outputPlayed_ = 0;  // device thread: frames of outputStaging_ already played
  // Device thread: a ring that has not yet delivered since the start is not running dry; the
  // engine has just not begun to produce.
  bool outputFlowing_ = false;
  std::atomic<std::uint64_t> prepared_{0};
  std::atomic<double> sampleRate_{0.0};
  std::atomic<bool> pushedUnprepared_{false};
  std::atomic<bool> warnedUnprepared_{false};
  std::atomic<bool> idle_{false};

  // The metrics below have one writer, the device thread, which updates them with plain loads
  // and stores; other threads only reset them, counted by resets_.
  std::atomic<bool> skipPeriod_{true};
  std::atomic<std::uint64_t> resets_{0};
  std::uint64_t resetsSeen_ = 0;     // device thread
  std::int64_t lastCallbackNs_ = 0;  // device thread
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> dropouts_{0};
  std::atomic<std::uint64_t> measured_{0};
  std::atomic<std::uint64_t> periodSumNs_{0};
  std::atomic<std::uint64_t> periodMinNs_{0};
  std::atomic<std::uint64_t> periodMaxNs_{0};
};

}  // namespace velmor::device
