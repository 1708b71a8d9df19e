#include "velmor/filesystem/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::filesystem {

std::optional<std::string> ReadSmallFile(std::string_view path, std::size_t maximumBytes) {
  const std::string name(path);
  // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> text;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    // One byte more than allowed tells a file that is too large, even one that grows meanwhile.
    std::string buffer(maximumBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < buffer.size()) {
      const ssize_t count = ::read(descriptor, buffer.data() + filled, buffer.size() - filled);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        if (count == 0) text = buffer.substr(0, filled);
        break;
      }
      filled += static_cast<std::size_t>(count);
    }
  }
  ::close(descriptor);
  return text && text->size() <= maximumBytes ? text : std::nullopt;
}

}  // namespace velmor::filesystem
