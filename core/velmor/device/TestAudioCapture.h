#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "velmor/audio/BlockFifo.h"

namespace velmor::device {

// Writes what a test device plays to a 32-bit float stereo WAV file. The device thread hands
// blocks over a lock-free ring; a writer thread of its own writes them, rewrites the header
// every second and once more at the end. Blocks that find the ring full are dropped; the file
// stops growing at a bound well inside the format's 4 GiB.
class TestAudioCapture {
 public:
  // Opens (truncates) the file; Open returns null, with a WARNING, when it cannot.
  static std::unique_ptr<TestAudioCapture> Open(const std::string& path, double sampleRate, std::uint64_t blockFrames);
  // Writes what is queued, the final header, and closes the file.
  ~TestAudioCapture();
  TestAudioCapture(const TestAudioCapture&) = delete;
  TestAudioCapture& operator=(const TestAudioCapture&) = delete;

  // Device thread: queues one block of two channels (blockFrames frames each). Never blocks.
  void Push(const float* left, const float* right);

 private:
  TestAudioCapture(std::FILE* file, double sampleRate, std::uint64_t blockFrames);
  void Run();
  void Drain();
  void WriteHeader();

  std::FILE* file_;
  const std::uint32_t sampleRate_;
  audio::BlockFifo fifo_;
  std::vector<float> interleaved_;
  std::uint64_t dataBytes_ = 0;
  std::atomic<bool> running_{true};
  std::thread writer_;
};

}  // namespace velmor::device
