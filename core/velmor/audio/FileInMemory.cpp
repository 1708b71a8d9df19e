#include "velmor/audio/FileInMemory.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "velmor/logging/Log.h"

namespace velmor::audio {

void FileInMemory::SetExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::lock_guard lock(mutex_);
  extension_ = std::move(extension);
}

std::string FileInMemory::GetExtension() const {
  std::lock_guard lock(mutex_);
  return extension_;
}

void FileInMemory::SetSize(std::uint64_t length) {
  {
    std::lock_guard lock(mutex_);
    blocks_.clear();
    written_ = 0;
    complete_ = false;
    started_ = false;
    length_ = 0;
    if (length > kMaxLength) {
      VELMOR_LOG_ERROR(Audio) << "An in-memory audio file of " << length << " bytes is larger than the limit of "
                              << kMaxLength << " bytes.";
    } else {
      const std::uint64_t count = (length + kBlockSize - 1) / kBlockSize + 1;
      // Blocks are made when first written: only what has arrived takes memory.
      blocks_.resize(count);
      length_ = length;
      started_ = true;
      complete_ = length == 0;
    }
  }
  arrived_.notify_all();
}

void FileInMemory::Write(const void* bytes, std::uint64_t size, std::uint64_t offset) {
  {
    std::lock_guard lock(mutex_);
    if (started_ && offset <= length_ && size <= length_ - offset) {
      const auto* source = static_cast<const std::uint8_t*>(bytes);
      for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t at = offset + done;
        const std::uint64_t n = std::min(size - done, kBlockSize - at % kBlockSize);
        auto& block = blocks_[at / kBlockSize];
        if (!block) block = std::make_unique<std::uint8_t[]>(kBlockSize);
        std::memcpy(block.get() + at % kBlockSize, source + done, n);
        done += n;
      }
      written_ = offset + size;
      if (written_ >= length_) complete_ = true;
    }
  }
  arrived_.notify_all();
}

void FileInMemory::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  arrived_.notify_all();
}

std::uint64_t FileInMemory::Available(std::uint64_t offset, std::uint64_t size) const {
  const std::uint64_t end = std::min(written_, length_);
  return offset >= end ? 0 : std::min(size, end - offset);
}

std::uint64_t FileInMemory::Read(std::uint64_t offset, void* destination, std::uint64_t size,
                                 std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  // Never wait for bytes past the length: they will not come.
  const auto wanted = [&] { return offset >= length_ ? 0 : std::min(size, length_ - offset); };
  arrived_.wait_until(lock, deadline, [&] {
    return cancelled_ || (started_ && (complete_ || Available(offset, wanted()) == wanted()));
  });
  const std::uint64_t n = started_ ? Available(offset, wanted()) : 0;
  auto* target = static_cast<std::uint8_t*>(destination);
  for (std::uint64_t done = 0; done < n;) {
    const std::uint64_t at = offset + done;
    const std::uint64_t chunk = std::min(n - done, kBlockSize - at % kBlockSize);
    // A block nobody wrote (writes out of order) reads as the zeros it stands for.
    const auto& block = blocks_[at / kBlockSize];
    if (block) std::memcpy(target + done, block.get() + at % kBlockSize, chunk);
    else std::memset(target + done, 0, chunk);
    done += chunk;
  }
  return n;
}

std::uint64_t FileInMemory::GetLength() const {
  std::lock_guard lock(mutex_);
  return length_;
}

std::uint64_t FileInMemory::GetWrittenCount() const {
  std::lock_guard lock(mutex_);
  return written_;
}

bool FileInMemory::IsComplete() const {
  std::lock_guard lock(mutex_);
  return complete_;
}

}  // namespace velmor::audio
