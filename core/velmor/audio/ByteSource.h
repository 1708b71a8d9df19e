#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace velmor::audio {

class FileInMemory;

// The bytes a decoder reads, from a file or from a FileInMemory, behind one cursor.
// One thread at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to `size` bytes at the cursor and moves it on; returns the count read, short only
  // at the end of the data (or when an in-memory file stops arriving), or -1 on an I/O failure.
  virtual std::int64_t Read(void* destination, std::size_t size) = 0;
  // Moves the cursor; false when the position is past the length or the source cannot seek.
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Tell() const = 0;
  virtual std::uint64_t Length() const = 0;
  // Names the source in log lines.
  virtual const std::string& Name() const = 0;
};

// A regular file opened for reading, or null when it cannot be opened or is not a regular
// file (a FIFO or device is refused without blocking).
std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path);

// The bytes of an in-memory file; a read waits for them at most `wait` before it comes back short.
std::unique_ptr<ByteSource> OpenMemoryByteSource(std::shared_ptr<const FileInMemory> file,
                                                 std::chrono::milliseconds wait = std::chrono::seconds(60));

}  // namespace velmor::audio
