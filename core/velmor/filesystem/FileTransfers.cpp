#include "velmor/filesystem/FileTransfers.h"

#include <filesystem>

#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::filesystem::work {
namespace {

struct Transfer {
  std::string source;
  std::string destination;
  std::string destinationUri;
};

// Source path and destination in `folder` of one URI text. A source whose normal form has no
// file name ("/x/..") gets an empty name, which no copy accepts.
Transfer Plan(const std::string& sourceUri, const std::string& folder) {
  Transfer transfer;
  transfer.source = PathOfUriText(sourceUri);
  const auto path = ToPath(transfer.source);
  const std::string name = path ? path->lexically_normal().filename().string() : std::string();
  transfer.destination = Join({folder, name});
  transfer.destinationUri = UriTextOfPath(transfer.destination);
  return transfer;
}

// Runs `handle` for each source in order until the operation is cancelled or `handle`
// returns false, framing each item's progress.
template <typename Handle>
void ForEachSource(std::vector<std::string>& sourceUris, const OperationContext& operation, Handle handle) {
  for (std::uint64_t i = 0; i < sourceUris.size() && !operation.isCancelled(); ++i) {
    operation.setProgress(0.0, i);
    if (!handle(i)) return;
    operation.setProgress(1.0, i);
  }
}

}  // namespace

std::vector<CopyResult> CopyFileUrisToDirectory(std::vector<std::string>& sourceUris, const std::string& folder,
                                                SidecarTransfer& sidecars, const OperationContext& operation) {
  const bool folderReady = CreateDirectories(folder);
  const CancelQuery cancel = operation.isCancelled;
  std::vector<CopyResult> results;
  ForEachSource(sourceUris, operation, [&](std::uint64_t i) {
    const Transfer transfer = Plan(sourceUris[i], folder);
    CopyResult result{std::move(sourceUris[i]), transfer.destinationUri, CopyResult::Status::Failed};
    if (!folderReady) {
      result.status = CopyResult::Status::DestinationDirectoryUnavailable;
    } else {
      const ProgressReceiver progress = [&](double fraction) { operation.setProgress(fraction, i); };
      const Status copied = DuplicateFile(transfer.source, transfer.destination, cancel, progress);
      if (copied == Status::Success) {
        result.status = CopyResult::Status::Copied;
        sidecars.TransferSidecarFiles(transfer.source, transfer.destination,
                                      [](const std::string& from, const std::string& to, const CancelQuery& query) {
                                        DuplicateFile(from, to, query, ProgressReceiver());
                                      },
                                      cancel);
      } else if (copied == Status::NotFound) {
        result.status = CopyResult::Status::SourceNotFound;
      } else if (copied == Status::AlreadyExists) {
        result.status = CopyResult::Status::DestinationExists;
      } else {
        VELMOR_LOG_WARNING(Library) << "Failed to copy '" << transfer.source << "' to '" << transfer.destination
                                    << "' with error: " << static_cast<int>(copied);
      }
    }
    results.push_back(std::move(result));
    return true;
  });
  return results;
}

std::vector<MoveResult> MoveFileUrisToDirectory(std::vector<std::string>& sourceUris, const std::string& folder,
                                                SidecarTransfer& sidecars, const OperationContext& operation) {
  const bool folderReady = CreateDirectories(folder);
  const CancelQuery cancel = operation.isCancelled;
  std::vector<MoveResult> results;
  ForEachSource(sourceUris, operation, [&](std::uint64_t i) {
    const Transfer transfer = Plan(sourceUris[i], folder);
    MoveResult result{std::move(sourceUris[i]), std::string(), MoveResult::Status::Failed};
    if (!folderReady) {
      result.status = MoveResult::Status::DestinationDirectoryUnavailable;
    } else {
      const ProgressReceiver progress = [&](double fraction) { operation.setProgress(fraction, i); };
      const Status moved = MoveFile(transfer.source, transfer.destination, cancel, progress);
      if (moved == Status::Aborted) return false;
      if (moved == Status::Success) {
        sidecars.TransferSidecarFiles(transfer.source, transfer.destination,
                                      [](const std::string& from, const std::string& to, const CancelQuery& query) {
                                        MoveFile(from, to, query, ProgressReceiver());
                                      },
                                      cancel);
        result.destinationUri = transfer.destinationUri;
        result.status = MoveResult::Status::Moved;
      } else if (moved == Status::NotFound) {
        result.status = MoveResult::Status::SourceNotFound;
      } else if (moved == Status::AlreadyExists) {
        result.status = IsSystemFileName(GetFilename(transfer.source)) ? MoveResult::Status::SystemFileExists
                                                                       : MoveResult::Status::DestinationExists;
      } else {
        VELMOR_LOG_WARNING(Library) << "Failed to move '" << transfer.source << "' to '" << transfer.destination
                                    << "' with error: " << static_cast<int>(moved);
      }
    }
    results.push_back(std::move(result));
    return true;
  });
  return results;
}

}  // namespace velmor::filesystem::work
