#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmor::audio {

// The bytes of an audio file that a download writes while a decoder reads them, kept in
// blocks of 1,000,000 bytes. Written by one thread, read by another: a reader waits until the
// bytes it asks for have arrived, and never reads past the length.
class FileInMemory {
 public:
  static constexpr std::uint64_t kBlockSize = 1'000'000;
  // A length above this is refused: it comes from outside and would be held in memory whole.
  static constexpr std::uint64_t kMaxLength = std::uint64_t{4} << 30;

  // The format of the bytes: "FLAC", "AAC", "MP3" or empty; kept upper-cased.
  void SetExtension(std::string extension);
  std::string GetExtension() const;

  // Starts the file over with `length` bytes (all zero, none written) and wakes readers.
  // A length above kMaxLength logs an ERROR and leaves the file not started.
  void SetSize(std::uint64_t length);
  // Copies the bytes to `offset` when the file is started and they stay within the length,
  // then counts offset + size as written; a write past the length is ignored. Wakes readers
  // either way.
  void Write(const void* bytes, std::uint64_t size, std::uint64_t offset);
  // Ends every wait: readers get what has been written.
  void Cancel();

  // Copies up to `size` bytes from `offset`, waiting until they have been written, the file is
  // complete or cancelled, or the deadline passes; returns the bytes copied, short at the end
  // of the length or of what had arrived.
  std::uint64_t Read(std::uint64_t offset, void* destination, std::uint64_t size,
                     std::chrono::steady_clock::time_point deadline) const;

  std::uint64_t GetLength() const;
  std::uint64_t GetWrittenCount() const;
  bool IsComplete() const;

 private:
  std::uint64_t Available(std::uint64_t offset, std::uint64_t size) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::string extension_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::uint64_t length_ = 0;
  std::uint64_t written_ = 0;
  bool started_ = false;
  bool complete_ = false;
  bool cancelled_ = false;
};

}  // namespace velmor::audio
