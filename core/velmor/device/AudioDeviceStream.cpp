#include "velmor/device/AudioDeviceStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

#include "velmor/logging/Log.h"

namespace velmor::device {

namespace {

constexpr std::uint64_t kMaxOutputChannels = 2;
constexpr std::uint64_t kNoPeriod = std::numeric_limits<std::uint64_t>::max();
// Room for the engine to run a few blocks ahead; the spare ring entry comes on top.
constexpr std::uint64_t kMinimumPoolBlocks = 4;
constexpr std::uint64_t kDriftPoolFactor = 4;

// For a counter with one writer: no read-modify-write instruction needed.
void Add(std::atomic<std::uint64_t>& target, std::uint64_t value) {
  target.store(target.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}

void StoreMin(std::atomic<std::uint64_t>& target, std::uint64_t value) {
  if (value < target.load(std::memory_order_relaxed)) target.store(value, std::memory_order_relaxed);
}

void StoreMax(std::atomic<std::uint64_t>& target, std::uint64_t value) {
  if (value > target.load(std::memory_order_relaxed)) target.store(value, std::memory_order_relaxed);
}

}  // namespace

AudioDeviceStream::AudioDeviceStream(AudioDevice::AudioListener& engine, bool compensateDrift)
    : engine_(engine), clock_(CallbackClock::Get()), drift_(compensateDrift ? std::make_unique<AudioDeviceDrift>() : nullptr) {
  ResetMetrics();
}

AudioDeviceStream::~AudioDeviceStream() = default;

void AudioDeviceStream::AboutToStart(std::uint64_t bufferSize, double sampleRate, std::uint64_t inputs,
                                     std::uint64_t outputs, const ThreadDescription& threads) {
  prepared_.store(0, std::memory_order_release);
  inputs = std::min(inputs, audio::ChannelSet::kMaxChannels);
  outputs = std::min(outputs, kMaxOutputChannels);
  const std::uint64_t blockFrames = std::max<std::uint64_t>(bufferSize, 1);
  // The device delivers one block per callback, so twice that is the most it holds at once.
  std::uint64_t poolBlocks = std::max(kMinimumPoolBlocks, 2 * ((bufferSize + blockFrames - 1) / blockFrames));
  // A resampled device starts at half the ring, and the fill wanders around that: by a block
  // whenever either side stalls and skips ahead, until the fill correction brings it back.
  if (drift_) poolBlocks *= kDriftPoolFactor;
  input_ = std::make_unique<audio::BlockFifo>(poolBlocks, blockFrames, inputs);
  output_ = std::make_unique<audio::BlockFifo>(poolBlocks, blockFrames, outputs);
  inputStaging_.Allocate(inputs, blockFrames);
  outputStaging_.Allocate(outputs, blockFrames);
  inputStagingView_ = inputStaging_.GetChannelSet();
  outputStagingView_ = outputStaging_.GetChannelSet();
  inputStaged_ = 0;
  outputPlayed_ = blockFrames;
  outputFlowing_ = false;
  if (drift_) drift_->Prepare(poolBlocks, blockFrames, outputs, sampleRate);
  sampleRate_.store(sampleRate, std::memory_order_relaxed);
  ResetMetrics();
  pushedUnprepared_.store(false, std::memory_order_relaxed);
  warnedUnprepared_.store(false, std::memory_order_relaxed);
  prepared_.store(blockFrames, std::memory_order_release);
  engine_.AboutToStart(bufferSize, sampleRate, inputs, outputs, threads);
}

void AudioDeviceStream::Stopped() {
  prepared_.store(0, std::memory_order_release);
  sampleRate_.store(0.0, std::memory_order_relaxed);
  ResetMetrics();
  engine_.Stopped();
}

void AudioDeviceStream::Process(audio::ChannelSet& input, audio::ChannelSet& output) {
  if (Prepared() != 0) {
    // One clock read serves the period metrics and the drift measurement.
    const std::int64_t now = clock_.NowNs();
    MeasurePeriod(now);
    QueueInput(input);
    FillOutput(output, now);
  } else {
    output.ClearFrames(0, output.frameCount);
  }
  engine_.Process(input, output);
}

void AudioDeviceStream::MeasurePeriod(std::int64_t now) {
  const std::uint64_t resets = resets_.load(std::memory_order_acquire);
  if (resets != resetsSeen_) {
    resetsSeen_ = resets;
    ClearMetrics();
  }
  Add(count_, 1);
  if (skipPeriod_.load(std::memory_order_relaxed)) {
    skipPeriod_.store(false, std::memory_order_relaxed);
    lastCallbackNs_ = now;
    return;
  }
  const auto period = static_cast<std::uint64_t>(std::max<std::int64_t>(now - lastCallbackNs_, 0));
  lastCallbackNs_ = now;
  Add(measured_, 1);
  Add(periodSumNs_, period);
  StoreMin(periodMinNs_, period);
  StoreMax(periodMaxNs_, period);
}

void AudioDeviceStream::QueueInput(const audio::ChannelSet& input) {
  // An output-only device has nothing to queue.
  if (inputStagingView_.channelCount == 0) return;
  const std::uint64_t blockFrames = Prepared();
  const std::uint64_t channels = std::min(input.channelCount, inputStagingView_.channelCount);
  // An engine that reads no input lets the ring fill; the newest blocks are then dropped.
  for (std::uint64_t done = 0; done < input.frameCount;) {
    const std::uint64_t n = std::min(input.frameCount - done, blockFrames - inputStaged_);
    if (n == blockFrames) {
      // A whole block goes straight into the ring.
      input_->Write(input, 1, done);
    } else {
      for (std::uint64_t c = 0; c < channels; ++c) {
        std::memcpy(inputStagingView_.channels[c] + inputStaged_, input.channels[c] + done, n * sizeof(float));
      }
      inputStaged_ += n;
      if (inputStaged_ == blockFrames) {
        input_->Write(inputStagingView_, 1, 0);
        inputStaged_ = 0;
      }
    }
    done += n;
  }
}

void AudioDeviceStream::FillOutput(audio::ChannelSet& output, std::int64_t nowNs) {
  const std::uint64_t channels = std::min(output.channelCount, outputStagingView_.channelCount);
  std::uint64_t done = 0;
  if (drift_) {
    // Only the channels the ring carries, so that the resampler's counts always agree.
    audio::ChannelSet carried = audio::ChannelSet::ChannelRange(output, 0, channels);
    done = drift_->Pull(*output_, carried, nowNs);
  } else {
    done = CopyOutput(output, channels);
  }
  if (done > 0) outputFlowing_ = true;
  if (done < output.frameCount && outputFlowing_ && !idle_.load(std::memory_order_relaxed)) Add(dropouts_, 1);
  // Silence after a dry ring, and on the device channels the ring does not carry.
  for (std::uint64_t c = 0; c < output.channelCount; ++c) {
    const std::uint64_t from = c < channels ? done : 0;
    std::fill(output.channels[c] + from, output.channels[c] + output.frameCount, 0.0f);
  }
  output.silentMask = 0;
}

std::uint64_t AudioDeviceStream::CopyOutput(audio::ChannelSet& output, std::uint64_t channels) {
  const std::uint64_t blockFrames = Prepared();
  std::uint64_t done = 0;
  while (done < output.frameCount) {
    if (outputPlayed_ == blockFrames) {
      // A whole block goes straight to the device; only a split one passes through staging.
      const bool whole = output.frameCount - done >= blockFrames;
      if (!(whole ? output_->Read(output, 1, done) : output_->Read(outputStagingView_, 1, 0))) break;
      if (whole) {
        done += blockFrames;
        continue;
      }
      outputPlayed_ = 0;
    }
    const std::uint64_t n = std::min(output.frameCount - done, blockFrames - outputPlayed_);
    for (std::uint64_t c = 0; c < channels; ++c) {
      std::memcpy(output.channels[c] + done, outputStagingView_.channels[c] + outputPlayed_, n * sizeof(float));
    }
    outputPlayed_ += n;
    done += n;
  }
  return done;
}

bool AudioDeviceStream::Push(const audio::ChannelSet& output) {
  const std::uint64_t blockFrames = Prepared();
  if (blockFrames == 0) {
    pushedUnprepared_.store(true, std::memory_order_relaxed);
    return false;
  }
  const std::uint64_t blocks = output.frameCount / blockFrames;
  if (drift_) drift_->NotePush(clock_.NowNs(), blocks * blockFrames);
  return output_->Write(output, blocks, 0);
}

void AudioDeviceStream::LogRefusedPushes() {
  if (!pushedUnprepared_.load(std::memory_order_relaxed) || warnedUnprepared_.exchange(true)) return;
  VELMOR_LOG_WARNING(Device) << "Prepare must be called to initialize the buffers and other required "
                                "variables prior to processing any audio.";
}

bool AudioDeviceStream::ReadExport(audio::ChannelSet& output, std::uint64_t timeoutMicroseconds) {
  try {
    const std::uint64_t blockFrames = Prepared();
    if (blockFrames == 0) return false;
    if (output.frameCount > blockFrames) {
      VELMOR_LOG_WARNING(Device) << "Invalid export output channel set size";
      return false;
    }
    audio::ChannelSet& staging = outputStagingView_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeoutMicroseconds);
    while (!output_->Read(staging, 1, 0)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(3));
    }
    const std::uint64_t channels = std::min(output.channelCount, staging.channelCount);
    audio::ChannelSet::ChannelRange(output, 0, channels).CopyFrom(audio::ChannelSet::FrameRange(staging, 0, output.frameCount));
    output.silentMask = 0;
    return true;
  } catch (const std::exception& e) {
    VELMOR_LOG_ERROR(Device) << "Standard exception thrown from the export IO thread: " << e.what();
  } catch (...) {
    VELMOR_LOG_ERROR(Device) << "Unknown exception thrown from the export IO thread";
  }
  return false;
}

double AudioDeviceStream::SampleRate() const {
  return Prepared() == 0 ? 0.0 : sampleRate_.load(std::memory_order_relaxed);
}

void AudioDeviceStream::MarkStarted() { skipPeriod_.store(true, std::memory_order_relaxed); }

AudioDeviceStream::Metrics AudioDeviceStream::GetMetrics() const {
  Metrics metrics;
  metrics.count = count_.load(std::memory_order_relaxed);
  metrics.dropoutCount = dropouts_.load(std::memory_order_relaxed);
  const std::uint64_t measured = measured_.load(std::memory_order_relaxed);
  if (measured > 0) {
    constexpr double kNsPerMs = 1e6;
    metrics.minimumPeriodMs = periodMinNs_.load(std::memory_order_relaxed) / kNsPerMs;
    metrics.maximumPeriodMs = periodMaxNs_.load(std::memory_order_relaxed) / kNsPerMs;
    metrics.meanPeriodMs = periodSumNs_.load(std::memory_order_relaxed) / kNsPerMs / measured;
  }
  return metrics;
}

void AudioDeviceStream::AddDropouts(std::uint64_t count) { Add(dropouts_, count); }

void AudioDeviceStream::ResetMetrics() {
  ClearMetrics();
  resets_.fetch_add(1, std::memory_order_release);
}

void AudioDeviceStream::ClearMetrics() {
  count_.store(0, std::memory_order_relaxed);
  dropouts_.store(0, std::memory_order_relaxed);
  measured_.store(0, std::memory_order_relaxed);
  periodSumNs_.store(0, std::memory_order_relaxed);
  periodMinNs_.store(kNoPeriod, std::memory_order_relaxed);
  periodMaxNs_.store(0, std::memory_order_relaxed);
  skipPeriod_.store(true, std::memory_order_relaxed);
}

}  // namespace velmor::device
