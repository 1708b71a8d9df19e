#include "velmor/device/AudioDeviceDrift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "velmor/audio/Resample.h"

namespace velmor::device {

namespace {

constexpr double kSegmentSeconds = 0.25;
// Intervals measured before a rate is given: about a second.
constexpr std::uint64_t kFirstIntervals = 4;
// An interval whose rate differs from the others' by more than this fraction holds a stall: a
// skip of one period in a quarter second is 2 %, the timing noise of a loaded machine 0.02 %.
constexpr double kStrayFraction = 2e-3;
// Intervals that must agree on a rate before it is given: three quarters of a second.
constexpr std::uint64_t kAgreeingIntervals = 3;
constexpr double kRatioSmoothingSeconds = 0.5;
constexpr double kFillSmoothingSeconds = 1.0;
// The fill as sampled before each callback moves by up to a block with the phase between the
// two sides' callbacks; within that no correction is made, so that the pitch stays as
// measured. Beyond it (after either side stalled and skipped ahead) the ratio changes by the
// excess over this many seconds of frames, at most by kMaximumCorrection (8.6 cents).
constexpr double kFillCorrectionSeconds = 2.0;
constexpr double kMaximumCorrection = 5e-3;
// Beyond these the measurement is wrong, not the clocks; they also bound the staging.
constexpr double kMinimumRatio = 0.5;
constexpr double kMaximumRatio = 2.0;
// The cubic reads one frame before each position and two after it.
constexpr std::uint64_t kHistoryFrames = 1;
constexpr std::uint64_t kLookAheadFrames = 2;

}  // namespace

void FrameRateMeter::Reset(double nominalRate) {
  nominalRate_ = nominalRate > 0.0 ? nominalRate : 1.0;
  started_ = false;
  frames_ = 0.0;
  segmentStart_ = 0.0;
  hasEarliest_ = false;
  closed_ = 0;
  rate_.store(0.0, std::memory_order_relaxed);
}

void FrameRateMeter::Record(std::int64_t nowNs, std::uint64_t frames) {
  if (!started_) {
    started_ = true;
    originNs_ = nowNs;
  }
  const double seconds = static_cast<double>(nowNs - originNs_) * 1e-9;
  if (seconds - segmentStart_ >= kSegmentSeconds) CloseSegment(seconds);
  frames_ += static_cast<double>(frames);
  const Point point{seconds, frames_};
  if (!hasEarliest_ || Lateness(point) < Lateness(earliest_)) {
    earliest_ = point;
    hasEarliest_ = true;
  }
}

void FrameRateMeter::CloseSegment(double seconds) {
  segmentStart_ = seconds;
  if (!hasEarliest_) return;
  points_[closed_ % points_.size()] = earliest_;
  ++closed_;
  hasEarliest_ = false;
  if (closed_ > kFirstIntervals) Publish();
}

void FrameRateMeter::Publish() {
  const std::uint64_t count = std::min<std::uint64_t>(closed_ - 1, kIntervals);
  std::array<Point, kIntervals> intervals;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Point& from = points_[(closed_ - 2 - i) % points_.size()];
    const Point& to = points_[(closed_ - 1 - i) % points_.size()];
    intervals[i] = {to.seconds - from.seconds, to.frames - from.frames};
  }
  auto rateOf = [](const Point& interval) { return interval.seconds > 0.0 ? interval.frames / interval.seconds : 0.0; };
  // The rate most intervals agree on; a stall only ever lowers an interval's rate, so among
  // equals the higher wins.
  std::uint64_t best = 0;
  std::uint64_t bestAgreeing = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t agreeing = 0;
    for (std::uint64_t j = 0; j < count; ++j) {
      agreeing +=
          std::abs(rateOf(intervals[j]) - rateOf(intervals[i])) <= kStrayFraction * rateOf(intervals[i]) ? 1 : 0;
    }
    if (agreeing > bestAgreeing || (agreeing == bestAgreeing && rateOf(intervals[i]) > rateOf(intervals[best]))) {
      best = i;
      bestAgreeing = agreeing;
    }
  }
  if (bestAgreeing < kAgreeingIntervals) return;
  const double reference = rateOf(intervals[best]);
  Point sum;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (std::abs(rateOf(intervals[i]) - reference) > kStrayFraction * reference) continue;
    sum.seconds += intervals[i].seconds;
    sum.frames += intervals[i].frames;
  }
  rate_.store(sum.frames / sum.seconds, std::memory_order_relaxed);
}

void AudioDeviceDrift::Prepare(std::uint64_t ringBlocks, std::uint64_t blockFrames, std::uint64_t channels,
                               double sampleRate) {
  blockFrames_ = std::max<std::uint64_t>(blockFrames, 1);
  primeBlocks_ = std::max<std::uint64_t>(ringBlocks / 2, 1);
  sampleRate_ = sampleRate > 0.0 ? sampleRate : 1.0;
  // What one block of output needs at the largest step, plus the block read on top.
  const auto stepFrames = static_cast<std::uint64_t>(blockFrames_ * (1.0 + kMaximumCorrection) / kMinimumRatio);
  staging_.Allocate(channels, kHistoryFrames + 1 + stepFrames + kLookAheadFrames + blockFrames_);
  stagingView_ = staging_.GetChannelSet();
  positions_.assign(blockFrames_, 0.0);
  // Silence before the first frame, for the cubic's history.
  staged_ = kHistoryFrames;
  position_ = static_cast<double>(kHistoryFrames);
  step_ = 1.0;
  smoothedRatio_ = 1.0;
  primed_ = false;
  measured_ = false;
  fill_ = 0.0;
  targetFill_ = 0.0;
  ratio_.store(1.0, std::memory_order_relaxed);
  pushRate_.Reset(sampleRate_);
  pullRate_.Reset(sampleRate_);
}

std::uint64_t AudioDeviceDrift::Pull(audio::BlockFifo& ring, audio::ChannelSet& output, std::int64_t nowNs) {
  pullRate_.Record(nowNs, output.frameCount);
  if (!primed_ && !Prime(ring)) return 0;
  UpdateStep(ring, output.frameCount);
  std::uint64_t done = 0;
  while (done < output.frameCount) {
    const std::uint64_t frames = std::min(output.frameCount - done, blockFrames_);
    if (!Stage(ring, frames)) {
      primed_ = false;
      break;
    }
    Resample(output, done, frames);
    done += frames;
  }
  return done;
}

bool AudioDeviceDrift::Prime(audio::BlockFifo& ring) {
  if (ring.QueuedBlocks() < primeBlocks_) return false;
  // Blocks that piled up while this side did not run would only delay the sound.
  while (ring.QueuedBlocks() > primeBlocks_) ring.Read(stagingView_, 1, staged_);
  primed_ = true;
  fill_ = Fill(ring);
  if (!measured_) targetFill_ = fill_;
  return true;
}

double AudioDeviceDrift::Fill(const audio::BlockFifo& ring) const {
  return static_cast<double>(ring.QueuedBlocks() * blockFrames_ + staged_) - position_;
}

void AudioDeviceDrift::UpdateStep(const audio::BlockFifo& ring, std::uint64_t frames) {
  const double seconds = static_cast<double>(frames) / sampleRate_;
  fill_ += (Fill(ring) - fill_) * std::min(1.0, seconds / kFillSmoothingSeconds);
  const double pushRate = pushRate_.Rate();
  const double pullRate = pullRate_.Rate();
  if (pushRate > 0.0 && pullRate > 0.0) {
    const double measured = std::clamp(pullRate / pushRate, kMinimumRatio, kMaximumRatio);
    if (!measured_) {
      // The first measurement is taken whole.
      measured_ = true;
      smoothedRatio_ = measured;
    } else {
      smoothedRatio_ += (measured - smoothedRatio_) * std::min(1.0, seconds / kRatioSmoothingSeconds);
    }
    ratio_.store(smoothedRatio_, std::memory_order_relaxed);
  }
  if (!measured_) return;
  const double error = fill_ - targetFill_;
  const double excess = std::max(std::abs(error) - static_cast<double>(blockFrames_), 0.0);
  const double correction =
      std::min(excess / (sampleRate_ * kFillCorrectionSeconds), kMaximumCorrection) * (error < 0.0 ? -1.0 : 1.0);
  // More queued than at the start: read the ring a little faster.
  step_ = (1.0 + correction) / smoothedRatio_;
}

bool AudioDeviceDrift::Stage(audio::BlockFifo& ring, std::uint64_t frames) {
  const double last = position_ + static_cast<double>(frames - 1) * step_;
  const std::uint64_t needed = static_cast<std::uint64_t>(last) + kLookAheadFrames + 1;
  while (staged_ < needed) {
    if (!ring.Read(stagingView_, 1, staged_)) return false;
    staged_ += blockFrames_;
  }
  return true;
}

void AudioDeviceDrift::Resample(audio::ChannelSet& output, std::uint64_t offset, std::uint64_t frames) {
  for (std::uint64_t k = 0; k < frames; ++k) positions_[k] = position_ + static_cast<double>(k) * step_;
  const audio::ChannelSet input =
      audio::ChannelSet::FrameRange(audio::ChannelSet::ChannelRange(stagingView_, 0, output.channelCount), 0, staged_);
  audio::ChannelSet chunk = audio::ChannelSet::FrameRange(output, offset, frames);
  audio::ResampleCubic(input, chunk, std::span<const double>(positions_.data(), frames));
  position_ += static_cast<double>(frames) * step_;
  DropConsumed();
}

void AudioDeviceDrift::DropConsumed() {
  // Keeps the frame before the next position: the cubic reads it.
  const auto whole = static_cast<std::uint64_t>(position_);
  if (whole <= kHistoryFrames) return;
  const std::uint64_t drop = whole - kHistoryFrames;
  for (std::uint64_t c = 0; c < stagingView_.channelCount; ++c) {
    std::memmove(stagingView_.channels[c], stagingView_.channels[c] + drop, (staged_ - drop) * sizeof(float));
  }
  staged_ -= drop;
  position_ -= static_cast<double>(drop);
}

}  // namespace velmor::device
