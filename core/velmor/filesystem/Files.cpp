#include "velmor/filesystem/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <vector>

#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"
#include "velmor/os/Files.h"

namespace velmor::filesystem {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopyChunkBytes = 1 << 20;

// `model` with every "%" replaced by a random lower-case hexadecimal digit.
std::string RandomizedName(std::string model) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  for (char& c : model) {
    if (c == '%') c = kHex[generator() & 0x0F];
  }
  return model;
}

fs::path ParentFolder(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

bool ParentIsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(ParentFolder(path), error);
}

bool AnythingAt(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Closes a descriptor once, keeping the first error.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_;
};

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Copies `source` into the new file `destination`; 0, ECANCELED or the errno value.
int CopyContents(int source, int destination, std::uint64_t total, const CancelQuery& cancel,
                 const ProgressReceiver& progress) {
  std::vector<char> buffer(kCopyChunkBytes);
  std::uint64_t done = 0;
  while (true) {
    if (cancel && cancel()) return ECANCELED;
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    if (const int error = WriteAll(destination, buffer.data(), static_cast<std::size_t>(got))) return error;
    done += static_cast<std::uint64_t>(got);
    if (progress) progress(total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total));
  }
  if (total == 0 && progress) progress(0.0);
  return 0;
}

// Gives the copy the source's permissions and modification time, as a file manager does, and
// syncs it; 0 or the errno value of the sync. A file system without Unix modes or times (FAT)
// refuses them, and the copy stands without.
int FinishCopy(int destination, const struct stat& source) {
  ::fchmod(destination, source.st_mode & 0777);
  const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  ::futimens(destination, times);
  return ::fsync(destination) == 0 ? 0 : errno;
}

// Opens a file to copy from: without blocking, since opening a FIFO or a device may wait for a
// peer, and only when it is a regular file (NotFound, logged, for anything else).
Status OpenCopySource(const std::string& source, Descriptor& input, struct stat& info) {
  input.Reset(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!input.Valid()) return MapWindowsError(errno);
  if (::fstat(input.Get(), &info) != 0) return MapWindowsError(errno);
  if (!S_ISREG(info.st_mode)) {
    VELMOR_LOG_WARNING(Filesystem) << "Did not copy '" << source << "': it is not a regular file.";
    return Status::NotFound;
  }
  const int flags = ::fcntl(input.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(input.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return MapWindowsError(errno);
  return Status::Success;
}

// Removes the source of a move that copied it. A source that cannot be removed fails the move;
// its copy stays, and the log says so.
Status RemoveCopiedSource(const fs::path& source, const fs::path& copy) {
  std::error_code error;
  fs::remove(source, error);
  if (!error) return Status::Success;
  VELMOR_LOG_WARNING(Filesystem) << "Failed to remove '" << source.string() << "' after copying it to '"
                                 << copy.string() << "' (" << error.message() << "); the copy is left in place.";
  return MapBoostError(error, "MoveFile");
}

enum class WriteOutcome { Written, NotOpened, NotWritten };

// The mode the written file is to have: the one asked for, else that of the file it replaces;
// none for a new file, which gets the default.
std::optional<mode_t> TargetMode(const fs::path& target, std::optional<fs::perms> permissions) {
  if (permissions) return static_cast<mode_t>(*permissions & fs::perms::mask);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) return std::nullopt;
  return existing.st_mode & 07777;
}

// Writes `text` into a new temporary file beside `target` and renames it over `target`.
WriteOutcome ReplaceAtomically(const fs::path& target, std::string_view text, std::optional<fs::perms> permissions) {
  const fs::path temporary =
      ParentFolder(target) / RandomizedName("." + target.filename().string() + ".%%%%%%%%.tmp");
  const std::optional<mode_t> mode = TargetMode(target, permissions);
  // Created with no more than the final mode (the umask may narrow it), so that nobody else can
  // open the file before it is narrowed; then set exactly.
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? *mode & 0777 : 0666));
  if (!file.Valid()) return WriteOutcome::NotOpened;
  int error = mode && ::fchmod(file.Get(), *mode) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(file.Get(), text.data(), text.size());
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  if (const int closeError = file.Close(); error == 0) error = closeError;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return WriteOutcome::NotWritten;
  }
  Descriptor folder(::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());  // the rename itself survives a crash
  return WriteOutcome::Written;
}

// A stream on the path; already failed when the path text is not valid.
template <typename Stream>
Stream OpenStream(std::string_view path, std::ios::openmode mode) {
  Stream stream;
  if (const auto converted = ToPath(path)) {
    stream.open(*converted, mode);
  } else {
    stream.setstate(std::ios::failbit);
  }
  return stream;
}

}  // namespace

bool Exists(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return false;
  std::error_code error;
  if (fs::exists(fs::status(*converted, error)) || AnythingAt(*converted)) return true;
  if (!error || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return false;
  VELMOR_LOG_WARNING(Filesystem) << "Error occurred checking for the existence of path '" << path << "' with code "
                                 << error.value() << ".";
  return false;
}

bool IsRegularFile(std::string_view path) {
  const auto converted = ToPath(path);
  std::error_code error;
  return converted && fs::is_regular_file(*converted, error);
}

bool IsDirectory(std::string_view path) {
  const auto converted = ToPath(path);
  std::error_code error;
  return converted && fs::is_directory(*converted, error);
}

bool IsDirectoryWritable(std::string_view path) {
  const auto converted = ToPath(path);
  std::error_code error;
  if (!converted || !fs::is_directory(*converted, error)) return false;
  const fs::path probe = *converted / RandomizedName("%%%%-%%%%-%%%%-%%%%.tmp");
  Descriptor file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file.Valid()) return false;
  file.Close();
  ::unlink(probe.c_str());
  return true;
}

bool CreateDirectories(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return false;
  std::error_code error;
  fs::create_directories(*converted, error);
  return !error && fs::is_directory(*converted, error);
}

bool Remove(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return false;
  std::error_code error;
  return fs::remove(*converted, error) && !error;
}

bool RemoveAll(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return true;
  std::error_code error;
  fs::remove_all(*converted, error);
  if (!error) return true;
  VELMOR_LOG_WARNING(Filesystem) << "Failed to delete path '" << path << "' with error code " << error.value()
                                 << ", " << error.message() << ".";
  return false;
}

bool DeleteDirectory(std::string_view path, DeleteMode mode) {
  const auto converted = ToPath(path);
  if (!converted) return true;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(*converted, error);
  if (!fs::exists(status)) return !error || error == std::errc::no_such_file_or_directory;
  if (!fs::is_directory(status)) return false;  // a file, or a link that must not be deleted through
  if (mode == DeleteMode::Recursive) {
    fs::remove_all(*converted, error);
    return !error;
  }
  return mode == DeleteMode::OnlyWhenEmpty && ::rmdir(converted->c_str()) == 0;
}

Status DuplicateFile(std::string_view source, std::string_view destination, const CopyFunction& copy) {
  const auto from = ToPath(source);
  const auto to = ToPath(destination);
  if (!from || !to) return Status::InvalidArgument;
  std::error_code error;
  if (!fs::is_regular_file(*from, error)) return Status::NotFound;
  if (AnythingAt(*to)) return Status::AlreadyExists;
  if (!ParentIsFolder(*to)) return Status::PathNotFound;
  const fs::path temporary = ParentFolder(*to) / RandomizedName(to->stem().string() + "_%%%%%%%%.tmp");
  const Status copied = copy(from->string(), temporary.string());
  if (copied != Status::Success) {
    // An existing temporary name belongs to someone else.
    if (copied != Status::AlreadyExists) ::unlink(temporary.c_str());
    return copied;
  }
  if (const int renameError = os::RenameNoReplace(temporary.string(), to->string())) {
    ::unlink(temporary.c_str());
    return MapWindowsError(renameError);
  }
  return Status::Success;
}

Status DuplicateFile(std::string_view source, std::string_view destination, const CancelQuery& cancel,
                     const ProgressReceiver& progress) {
  return DuplicateFile(source, destination, [&](const std::string& from, const std::string& temporary) {
    return CopyFileWithProgress(from, temporary, cancel, progress);
  });
}

Status CopyFileWithProgress(const std::string& source, const std::string& destination, const CancelQuery& cancel,
                            const ProgressReceiver& progress) {
  Descriptor input;
  struct stat info {};
  if (const Status opened = OpenCopySource(source, input, info); opened != Status::Success) return opened;
  Descriptor output(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777));
  if (!output.Valid()) return MapWindowsError(errno);
  int error = CopyContents(input.Get(), output.Get(), static_cast<std::uint64_t>(info.st_size), cancel, progress);
  if (error == 0) error = FinishCopy(output.Get(), info);
  if (const int closeError = output.Close(); error == 0) error = closeError;
  if (error != 0) ::unlink(destination.c_str());
  return MapWindowsError(error);
}

Status RenameFile(std::string_view source, std::string_view destination) {
  const auto from = ToPath(source);
  const auto to = ToPath(destination);
  if (!from || !to) return Status::InvalidArgument;
  std::error_code error;
  const fs::file_status sourceStatus = fs::symlink_status(*from, error);
  if (error) return MapBoostError(error, "RenameFile");
  const fs::file_status destinationStatus = fs::symlink_status(*to, error);
  if (!error && (fs::is_directory(sourceStatus) || fs::is_directory(destinationStatus))) {
    return Status::AlreadyExists;
  }
  if (!ParentIsFolder(*to)) return Status::PathNotFound;
  return ::rename(from->c_str(), to->c_str()) == 0 ? Status::Success : MapWindowsError(errno);
}

Status MoveFile(std::string_view source, std::string_view destination, const CancelQuery& cancel,
                const ProgressReceiver& progress) {
  const auto from = ToPath(source);
  const auto to = ToPath(destination);
  if (!from || !to) return Status::InvalidArgument;
  std::error_code error;
  const fs::file_status sourceStatus = fs::symlink_status(*from, error);
  if (error) return MapBoostError(error, "MoveFile");
  if (fs::is_directory(sourceStatus)) return Status::InvalidArgument;
  if (AnythingAt(*to)) return Status::AlreadyExists;
  if (!ParentIsFolder(*to)) return Status::PathNotFound;
  const Status renamed = MapWindowsError(os::RenameNoReplace(from->string(), to->string()));
  if (renamed != Status::NotSameDevice) return renamed;
  const Status copied = DuplicateFile(source, destination, cancel, progress);
  return copied == Status::Success ? RemoveCopiedSource(*from, *to) : copied;
}

std::string ReadFile(std::string_view path) {
  std::ifstream stream = OpenInputStream(path);
  if (!stream.is_open()) {
    VELMOR_LOG_WARNING(Filesystem) << "Could not open file for reading: \"" << path << "\"";
    return {};
  }
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) {
    VELMOR_LOG_WARNING(Filesystem) << "Failed to read from file: \"" << path << "\"";
    return {};
  }
  return text;
}

bool WriteFile(std::string_view path, std::string_view text, std::optional<fs::perms> permissions) {
  const auto converted = ToPath(path);
  std::error_code error;
  std::error_code missing;
  fs::path target = converted.value_or(fs::path());
  // Writing through a symbolic link replaces the file it names, not the link.
  if (converted && fs::is_symlink(fs::symlink_status(*converted, missing))) target = fs::canonical(*converted, error);
  if (!converted || error || !ParentIsFolder(target)) {
    VELMOR_LOG_WARNING(Filesystem) << "Could not open file for writing: \"" << path << "\"";
    return false;
  }
  const WriteOutcome outcome = ReplaceAtomically(target, text, permissions);
  if (outcome == WriteOutcome::NotOpened) {
    VELMOR_LOG_WARNING(Filesystem) << "Could not open file for writing: \"" << path << "\"";
  } else if (outcome == WriteOutcome::NotWritten) {
    VELMOR_LOG_WARNING(Filesystem) << "Failed to write to file: \"" << path << "\"";
  }
  return outcome == WriteOutcome::Written;
}

std::ifstream OpenInputStream(std::string_view path, std::ios::openmode mode) {
  return OpenStream<std::ifstream>(path, mode);
}

std::ofstream OpenOutputStream(std::string_view path, std::ios::openmode mode) {
  return OpenStream<std::ofstream>(path, mode);
}

std::uint64_t GetFileSize(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return 0;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(*converted, error);
  if (!error) return size;
  VELMOR_LOG_WARNING(Filesystem) << "Failed to find a file size for '" << path << "'";
  return 0;
}

std::int64_t GetAvailableSpace(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return -1;
  std::error_code error;
  const fs::space_info space = fs::space(*converted, error);
  if (!error) return static_cast<std::int64_t>(space.available);
  VELMOR_LOG_WARNING(Filesystem) << "Failed to retrieve available space at path: '" << path
                                 << "' error: " << error.category().name() << ":" << error.value();
  return -1;
}

}  // namespace velmor::filesystem
