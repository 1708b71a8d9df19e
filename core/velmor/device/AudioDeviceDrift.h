#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "velmor/audio/BlockFifo.h"
#include "velmor/audio/ChannelSet.h"

namespace velmor::device {

// Frames per second of one side of a stream, from the time and the frame count of each of its
// callbacks. Callbacks come late, never early, so each quarter-second segment keeps its least
// late point. Between consecutive points lie intervals; an interval whose rate strays from the
// one most of them agree on is one where the side stalled and skipped ahead (an xrun), and is
// left out. The rate is the frames over the time of the agreeing intervals of the last two
// seconds, given from one second on once three of them agree. One writer thread.
class FrameRateMeter {
 public:
  // Writer thread, or while nothing records: forgets everything measured. `nominalRate` only
  // tells which points are least late.
  void Reset(double nominalRate);
  // Writer thread: `frames` more frames at steady-clock time `nowNs`.
  void Record(std::int64_t nowNs, std::uint64_t frames);
  // Any thread: frames per second, 0 until it has measured for about a second.
  double Rate() const { return rate_.load(std::memory_order_relaxed); }

 private:
  struct Point {
    double seconds = 0.0;
    double frames = 0.0;
  };
  static constexpr std::size_t kIntervals = 8;

  double Lateness(const Point& point) const { return point.seconds - point.frames / nominalRate_; }
  void CloseSegment(double seconds);
  void Publish();

  double nominalRate_ = 1.0;
  bool started_ = false;
  std::int64_t originNs_ = 0;
  double frames_ = 0.0;
  double segmentStart_ = 0.0;
  Point earliest_;  // of the open segment
  bool hasEarliest_ = false;
  std::array<Point, kIntervals + 1> points_{};
  std::uint64_t closed_ = 0;
  std::atomic<double> rate_{0.0};
};

// The device side of a stream whose device runs on a clock of its own: it reads the output
// ring through a cubic resampler whose ratio is the device's measured callback rate over the
// measured push rate, smoothed, with a correction that brings the ring's fill back to where it
// started after either side stalled. It starts once the ring holds half its blocks, and again
// after running dry.
class AudioDeviceDrift {
 public:
  // While nothing pushes or pulls: sized for a ring of `ringBlocks` blocks of `blockFrames`
  // frames and `channels` channels at `sampleRate`. Allocates.
  void Prepare(std::uint64_t ringBlocks, std::uint64_t blockFrames, std::uint64_t channels, double sampleRate);
  // Push thread: the engine offered `frames` frames at `nowNs`.
  void NotePush(std::int64_t nowNs, std::uint64_t frames) { pushRate_.Record(nowNs, frames); }
  // Device thread: fills frames of `output` from the ring, from the first on; returns how many,
  // fewer when the ring runs dry. `output` has at most the ring's channels, and the resampler
  // reads as many of the staged ones, so that its channel counts always agree. Never
  // allocates, locks or logs.
  std::uint64_t Pull(audio::BlockFifo& ring, audio::ChannelSet& output, std::int64_t nowNs);
  // Any thread: device frames per pushed frame, smoothed, without the fill correction; 1 until
  // measured.
  double Ratio() const { return ratio_.load(std::memory_order_relaxed); }

 private:
  // Starts once the ring holds half its blocks, dropping any beyond; false until it does.
  bool Prime(audio::BlockFifo& ring);
  // Frames queued ahead of the next output frame.
  double Fill(const audio::BlockFifo& ring) const;
  void UpdateStep(const audio::BlockFifo& ring, std::uint64_t frames);
  // Reads blocks until the staging holds what `frames` output frames need; false when dry.
  bool Stage(audio::BlockFifo& ring, std::uint64_t frames);
  void Resample(audio::ChannelSet& output, std::uint64_t offset, std::uint64_t frames);
  void DropConsumed();

  FrameRateMeter pushRate_;
  FrameRateMeter pullRate_;
  std::uint64_t blockFrames_ = 0;
  std::uint64_t primeBlocks_ = 0;
  double sampleRate_ = 0.0;
  audio::ChannelBuffer staging_;
  audio::ChannelSet stagingView_;
  std::vector<double> positions_;
  // Device thread only from here on.
  std::uint64_t staged_ = 0;  // frames in staging_
  double position_ = 0.0;     // of the next output frame in staging_
  double step_ = 1.0;         // staged frames per output frame
  double smoothedRatio_ = 1.0;
  bool primed_ = false;
  bool measured_ = false;
  double fill_ = 0.0;  // smoothed frames queued ahead of position_
  double targetFill_ = 0.0;
  std::atomic<double> ratio_{1.0};
};

}  // namespace velmor::device
