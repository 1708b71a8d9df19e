#pragma once

#include <cstdint>
#include <vector>

namespace velmor::audio {

// The delay ring of one channel: the newest frames in a ring of maxDelay + blockSize floats,
// read a fixed number of frames behind the newest one. One owner on one thread; only Allocate
// and SetCapacity take memory (the owner calls them when preparing, never per block).
// Errors are ERROR lines on "Audio" with the error hook.
class DelayLine {
 public:
  // (Re)creates a silent ring. Refuses (ERROR, nothing changed) a delay above maxDelay and a
  // block size of 0.
  void Allocate(std::uint64_t delay, std::uint64_t maxDelay, std::uint64_t blockSize);
  // Ignored before Allocate; a delay above the maximum is refused with an ERROR.
  void SetDelay(std::uint64_t delay);
  // Appends frames after the newest one. A block longer than blockSize is written with an
  // ERROR; one longer than the ring keeps only its newest frames.
  void Write(const float* frames, std::uint64_t count);
  // Copies the count frames that end at the read position. A block longer than blockSize is
  // read with an ERROR; frames beyond the ring's size read as silence.
  void Read(float* destination, std::uint64_t count) const;
  // One linearly interpolated frame offset frames newer than the read position.
  float ReadFractional(double offset) const;
  // Moves to a ring of maxDelay + blockSize frames, keeping every frame that fits at its age
  // (new, older entries are silent), then re-applies the delay modulo the new size.
  void SetCapacity(std::uint64_t maxDelay, std::uint64_t blockSize);

  // Frame by frame: moves both positions on by one and stores the frame as the newest.
  void Push(float frame);
  // The frame at the read position: delay frames older than the newest.
  float Delayed() const { return buffer_.empty() ? 0.0F : buffer_[readIndex_]; }

  bool IsAllocated() const { return !buffer_.empty(); }
  std::uint64_t GetSize() const { return buffer_.size(); }
  std::uint64_t GetMaxDelay() const { return maxDelay_; }
  std::uint64_t GetBlockSize() const { return blockSize_; }
  std::uint64_t GetDelay() const { return delay_; }
  std::uint64_t GetWriteIndex() const { return writeIndex_; }
  // The ring entry at a position below GetSize().
  float At(std::uint64_t position) const { return buffer_[position]; }

 private:
  void Resize(std::uint64_t size);

  std::vector<float> buffer_;
  std::uint64_t maxDelay_ = 0;
  std::uint64_t blockSize_ = 0;
  std::uint64_t readIndex_ = 0;
  std::uint64_t writeIndex_ = 0;
  std::uint64_t delay_ = 0;
};

}  // namespace velmor::audio
