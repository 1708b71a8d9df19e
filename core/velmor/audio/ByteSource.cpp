#include "velmor/audio/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "velmor/audio/FileInMemory.h"

namespace velmor::audio {

namespace {

class FileByteSource final : public ByteSource {
 public:
  FileByteSource(int descriptor, std::uint64_t length, std::string name)
      : descriptor_(descriptor), length_(length), name_(std::move(name)) {}
  ~FileByteSource() override { ::close(descriptor_); }
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::int64_t Read(void* destination, std::size_t size) override {
    auto* target = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(descriptor_, target + done, size - done, static_cast<off_t>(position_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    position_ += done;
    return static_cast<std::int64_t>(done);
  }

  bool Seek(std::uint64_t position) override {
    if (position > length_) return false;
    position_ = position;
    return true;
  }

  std::uint64_t Tell() const override { return position_; }
  std::uint64_t Length() const override { return length_; }
  const std::string& Name() const override { return name_; }

 private:
  int descriptor_;
  std::uint64_t length_;
  std::uint64_t position_ = 0;
  std::string name_;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(std::shared_ptr<const FileInMemory> file, std::chrono::milliseconds wait)
      : file_(std::move(file)), wait_(wait), name_("in-memory " + file_->GetExtension() + " file") {}

  std::int64_t Read(void* destination, std::size_t size) override {
    const std::uint64_t n = file_->Read(position_, destination, size, std::chrono::steady_clock::now() + wait_);
    position_ += n;
    return static_cast<std::int64_t>(n);
  }

  bool Seek(std::uint64_t position) override {
    if (position > file_->GetLength()) return false;
    position_ = position;
    return true;
  }

  std::uint64_t Tell() const override { return position_; }
  std::uint64_t Length() const override { return file_->GetLength(); }
  const std::string& Name() const override { return name_; }

 private:
  std::shared_ptr<const FileInMemory> file_;
  std::chrono::milliseconds wait_;
  std::uint64_t position_ = 0;
  std::string name_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<FileByteSource>(descriptor, static_cast<std::uint64_t>(status.st_size), path.string());
}

std::unique_ptr<ByteSource> OpenMemoryByteSource(std::shared_ptr<const FileInMemory> file,
                                                 std::chrono::milliseconds wait) {
  if (!file) return nullptr;
  return std::make_unique<MemoryByteSource>(std::move(file), wait);
}

}  // namespace velmor::audio
