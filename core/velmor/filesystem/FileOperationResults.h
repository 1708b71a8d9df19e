#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmor::filesystem {

// What a request's work sees of the operation that runs it.
struct OperationContext {
  std::function<bool()> isCancelled;                                  // cancelled or aborted
  std::function<void(double progress, std::uint64_t item)> setProgress;  // progress of one item
};

struct FileSizeResult {
  std::string uri;
  std::uint64_t size = 0;  // 0 when the size cannot be read
};

struct CopyResult {
  enum class Status : std::int32_t {
    Copied = 0,
    SourceNotFound = 1,
    DestinationExists = 2,
    DestinationDirectoryUnavailable = 3,
    Failed = 4,
  };
  std::string sourceUri;
  std::string destinationUri;  // always filled
  Status status = Status::Failed;
};

struct MoveResult {
  enum class Status : std::int32_t {
    Moved = 0,
    SourceNotFound = 1,
    DestinationExists = 2,
    SystemFileExists = 3,  // the name taken is one of the folder-view files systems leave
    DestinationDirectoryUnavailable = 4,
    Failed = 5,
  };
  std::string sourceUri;
  std::string destinationUri;  // filled only when the file was moved
  Status status = Status::Failed;
};

struct RemoveEmptyDirectoriesResult {
  enum class Status : std::int32_t { AllRemoved = 0, SomeNotEmpty = 1, Error = 2, Cancelled = 3 };
  Status status = Status::AllRemoved;
  std::vector<std::string> nonEmptyDirectoryUris;
  std::vector<std::string> failedDirectoryUris;
};

}  // namespace velmor::filesystem
