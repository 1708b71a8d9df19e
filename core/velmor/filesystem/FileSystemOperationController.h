#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "velmor/filesystem/DirectoryWalk.h"
#include "velmor/filesystem/FileOperationResults.h"
#include "velmor/filesystem/SidecarTransfer.h"
#include "velmor/thread/Lifetime.h"
#include "velmor/thread/Operation.h"
#include "velmor/thread/OperationGroup.h"

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::filesystem {

// Runs the library's file-system work on an operation queue. Each request becomes one named
// operation whose work runs on a worker and whose callback runs on the queue's owner thread;
// the callback is the only answer. Requests, callbacks and the destructor belong to the owner
// thread; a callback may destroy the controller.
class FileSystemOperationController {
 public:
  using CopyResult = filesystem::CopyResult;
  using MoveResult = filesystem::MoveResult;
  using FileSizeResult = filesystem::FileSizeResult;
  using RemoveEmptyDirectoriesResult = filesystem::RemoveEmptyDirectoriesResult;

  using ConvertCallback = std::function<void(bool success, std::shared_ptr<std::vector<std::string>> uris)>;
  using SortCallback =
      std::function<void(bool success, std::vector<std::string> directoryUris, std::vector<std::string> fileUris)>;
  using SizesCallback = std::function<void(bool success, std::vector<FileSizeResult> sizes)>;
  using TrashCallback = std::function<void(bool success)>;
  using CopyCallback = std::function<void(bool success, std::vector<CopyResult> results)>;
  using MoveCallback = std::function<void(bool success, std::vector<MoveResult> results)>;
  using BatchCallback = std::function<void(bool success, const std::string& rootUri, const std::string& folderUri,
                                           std::vector<std::string> fileUris)>;
  using SizedBatchCallback = std::function<void(bool success, const std::string& rootUri,
                                                const std::string& folderUri, std::vector<FileSizeResult> files)>;
  using DoneCallback = std::function<void(bool success)>;
  using RemoveEmptyDirectoriesCallback = std::function<void(RemoveEmptyDirectoriesResult result)>;

  // Both must outlive the controller.
  FileSystemOperationController(thread::OperationQueue& queue, SidecarTransfer& metadataStore);
  // Aborts every pending operation and waits for it; their callbacks never arrive.
  virtual ~FileSystemOperationController();
  FileSystemOperationController(const FileSystemOperationController&) = delete;
  FileSystemOperationController& operator=(const FileSystemOperationController&) = delete;

  void ConvertFilePathsToFileUris(std::vector<std::string> paths, ConvertCallback callback);
  // `callback` must not be empty.
  void SortUrisIntoValidFilesAndDirectories(std::vector<std::string> uris, std::vector<std::string> extensions,
                                            SortCallback callback);
  void GetFileSizes(std::vector<std::string> uris, thread::Operation::ProgressConfiguration progress,
                    SizesCallback callback);
  // Succeeds only when every file went to the trash; a cancelled request that left files
  // unhandled fails.
  virtual void MoveFileUrisToTrash(std::vector<std::string> uris, TrashCallback callback);

  void CopyFileUrisToDirectory(std::vector<std::string> uris, std::string folder,
                               thread::Operation::ProgressConfiguration progress, CopyCallback callback);
  void MoveFileUrisToDirectory(std::vector<std::string> uris, std::string folder,
                               thread::Operation::ProgressConfiguration progress, MoveCallback callback);

  // Walks the folder trees breadth first, one operation per batch of at most 50 files of one
  // folder; `done` is called once at the end (at once, for an empty list).
  void ForEachBatchOfFileUris(std::vector<std::string> folderUris, std::vector<std::string> extensions,
                              thread::OperationGroup::Preparer group, BatchCallback batch, DoneCallback done);
  void ForEachBatchOfFileUris(std::vector<std::string> folderUris, thread::OperationGroup::Preparer group,
                              BatchCallback batch, DoneCallback done);
  void ForEachBatchOfFileUris(std::vector<std::string> folderUris, thread::OperationGroup::Preparer group,
                              SizedBatchCallback batch, DoneCallback done);
  // The folders (URI texts or paths) without duplicates and without folders inside another
  // listed folder, each ending with "/", in ascending byte order.
  static std::vector<std::string> RemoveNestedDirectories(std::vector<std::string> folders);

  void RemoveEmptyDirectories(std::vector<std::string> directoryUris,
                              thread::Operation::ProgressConfiguration progress,
                              RemoveEmptyDirectoriesCallback callback);

 private:
  struct WalkContext;
  using Step = std::function<void(bool success, const std::string& root, const std::string& folder,
                                  std::vector<std::string> files, std::vector<std::uint64_t> sizes)>;

  // Adds the request's operation; its handle is pending until the completion has run.
  void AddRequest(const char* name, std::function<void(thread::Operation&)> work,
                  std::function<void(thread::Operation&)> completion,
                  thread::Operation::ProgressConfiguration progress);
  void StartWalk(std::vector<std::string> folderUris, bool withSizes, EntryFilter filter,
                 thread::OperationGroup::Preparer group, Step batch, DoneCallback done);
  void NextBatch(const std::shared_ptr<WalkContext>& context);

  thread::OperationQueue& queue_;
  SidecarTransfer& metadataStore_;
  std::set<std::uint64_t> pendingHandles_;
  std::shared_ptr<thread::Lifetime<FileSystemOperationController>> lifetime_ =
      std::make_shared<thread::Lifetime<FileSystemOperationController>>(this);
};

}  // namespace velmor::filesystem
