#include "velmor/filesystem/FileSystemOperationController.h"

#include <algorithm>
#include <utility>

#include "velmor/filesystem/EmptyDirectoryRemoval.h"
#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/FileTransfers.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::filesystem {
namespace {

using thread::Operation;

OperationContext ContextOf(Operation& operation) {
  return {[&operation] { return operation.IsCancelled(); },
          [&operation](double progress, std::uint64_t item) { operation.SetProgress(progress, item); }};
}

// The work and completion functions of a copy or move request into `folder`.
template <typename Result>
std::pair<std::function<void(Operation&)>, std::function<void(Operation&)>> TransferFunctions(
    std::vector<std::string> uris, std::string folder, SidecarTransfer& store,
    std::vector<Result> (*transfer)(std::vector<std::string>&, const std::string&, SidecarTransfer&,
                                    const OperationContext&),
    std::function<void(bool, std::vector<Result>)> callback) {
  auto input = std::make_shared<std::vector<std::string>>(std::move(uris));
  auto results = std::make_shared<std::vector<Result>>();
  return {[input, results, &store, transfer, folder = std::move(folder)](Operation& operation) {
            *results = transfer(*input, folder, store, ContextOf(operation));
          },
          [results, callback = std::move(callback)](Operation& operation) {
            if (callback) callback(!operation.IsCancelled(), std::move(*results));
          }};
}

// A walk step that hands a batch to a callback that takes no sizes.
auto WithoutSizes(FileSystemOperationController::BatchCallback batch) {
  return [batch = std::move(batch)](bool success, const std::string& root, const std::string& folder,
                                    std::vector<std::string> files, std::vector<std::uint64_t>) {
    if (batch) batch(success, root, folder, std::move(files));
  };
}

}  // namespace

struct FileSystemOperationController::WalkContext {
  DirectoryWalk walk;
  thread::OperationGroup::Preparer group;
  Step batch;
  DoneCallback done;
};

FileSystemOperationController::FileSystemOperationController(thread::OperationQueue& queue,
                                                             SidecarTransfer& metadataStore)
    : queue_(queue), metadataStore_(metadataStore) {}

FileSystemOperationController::~FileSystemOperationController() {
  // Taken all at once: a wait drains the queue, where the callback of a request still to be
  // aborted must not run.
  for (const std::uint64_t handle : std::exchange(pendingHandles_, {})) queue_.AbortAndWait(handle);
}

void FileSystemOperationController::AddRequest(const char* name, std::function<void(Operation&)> work,
                                               std::function<void(Operation&)> completion,
                                               Operation::ProgressConfiguration progress) {
  const std::uint64_t handle = queue_.AddNamedOperation(
      name, std::move(work),
      [this, completion = std::move(completion)](Operation& operation) {
        // A handle no longer pending belongs to a destructor that is aborting it. Erased first,
        // so that a callback may issue requests or even destroy the controller.
        if (pendingHandles_.erase(operation.GetHandle()) != 0) completion(operation);
      },
      std::move(progress));
  if (handle != 0) pendingHandles_.insert(handle);
}

void FileSystemOperationController::ConvertFilePathsToFileUris(std::vector<std::string> paths,
                                                               ConvertCallback callback) {
  auto list = std::make_shared<std::vector<std::string>>(std::move(paths));
  AddRequest(
      "ConvertFilePathsToFileUris",
      [list](Operation& operation) { work::ConvertFilePathsToFileUris(*list, ContextOf(operation)); },
      [list, callback = std::move(callback)](Operation& operation) {
        if (callback) callback(!operation.IsCancelled(), list);
      },
      {});
}

void FileSystemOperationController::SortUrisIntoValidFilesAndDirectories(std::vector<std::string> uris,
                                                                         std::vector<std::string> extensions,
                                                                         SortCallback callback) {
  struct Holder {
    std::vector<std::string> uris;
    std::vector<std::string> extensions;
    work::SortedUris sorted;
  };
  auto holder = std::make_shared<Holder>(Holder{std::move(uris), std::move(extensions), {}});
  AddRequest(
      "SortUrisIntoValidFilesAndDirectories",
      [holder](Operation& operation) {
        holder->sorted =
            work::SortUrisIntoValidFilesAndDirectories(holder->uris, holder->extensions, ContextOf(operation));
      },
      [holder, callback = std::move(callback)](Operation& operation) {
        if (operation.IsCancelled()) {
          callback(false, {}, {});
        } else {
          callback(true, std::move(holder->sorted.directories), std::move(holder->sorted.files));
        }
      },
      {});
}

void FileSystemOperationController::GetFileSizes(std::vector<std::string> uris,
                                                 Operation::ProgressConfiguration progress, SizesCallback callback) {
  auto input = std::make_shared<std::vector<std::string>>(std::move(uris));
  auto sizes = std::make_shared<std::vector<FileSizeResult>>();
  AddRequest(
      "GetFileSizes",
      [input, sizes](Operation& operation) { *sizes = work::GetFileSizes(*input, ContextOf(operation)); },
      [sizes, callback = std::move(callback)](Operation& operation) {
        if (callback) callback(!operation.IsCancelled(), std::move(*sizes));
      },
      std::move(progress));
}

void FileSystemOperationController::MoveFileUrisToTrash(std::vector<std::string> uris, TrashCallback callback) {
  auto input = std::make_shared<std::vector<std::string>>(std::move(uris));
  // A request whose work never ran handled nothing: it fails unless there was nothing to do.
  auto success = std::make_shared<bool>(input->empty());
  AddRequest(
      "MoveFileUrisToTrash",
      [input, success](Operation& operation) { *success = work::MoveFileUrisToTrash(*input, ContextOf(operation)); },
      [success, callback = std::move(callback)](Operation&) {
        if (callback) callback(*success);
      },
      {});
}

void FileSystemOperationController::CopyFileUrisToDirectory(std::vector<std::string> uris, std::string folder,
                                                            Operation::ProgressConfiguration progress,
                                                            CopyCallback callback) {
  auto [work, completion] = TransferFunctions(std::move(uris), std::move(folder), metadataStore_,
                                              &work::CopyFileUrisToDirectory, std::move(callback));
  AddRequest("CopyFileUrisToDirectory", std::move(work), std::move(completion), std::move(progress));
}

void FileSystemOperationController::MoveFileUrisToDirectory(std::vector<std::string> uris, std::string folder,
                                                            Operation::ProgressConfiguration progress,
                                                            MoveCallback callback) {
  auto [work, completion] = TransferFunctions(std::move(uris), std::move(folder), metadataStore_,
                                              &work::MoveFileUrisToDirectory, std::move(callback));
  AddRequest("MoveFileUrisToDirectory", std::move(work), std::move(completion), std::move(progress));
}

void FileSystemOperationController::ForEachBatchOfFileUris(std::vector<std::string> folderUris,
                                                           std::vector<std::string> extensions,
                                                           thread::OperationGroup::Preparer group, BatchCallback batch,
                                                           DoneCallback done) {
  StartWalk(std::move(folderUris), false, TakeVisibleEntriesWithExtensions(std::move(extensions)),
            std::move(group), WithoutSizes(std::move(batch)), std::move(done));
}

void FileSystemOperationController::ForEachBatchOfFileUris(std::vector<std::string> folderUris,
                                                           thread::OperationGroup::Preparer group, BatchCallback batch,
                                                           DoneCallback done) {
  StartWalk(std::move(folderUris), false, TakeEveryEntry(), std::move(group), WithoutSizes(std::move(batch)),
            std::move(done));
}

void FileSystemOperationController::ForEachBatchOfFileUris(std::vector<std::string> folderUris,
                                                           thread::OperationGroup::Preparer group,
                                                           SizedBatchCallback batch, DoneCallback done) {
  StartWalk(std::move(folderUris), true, TakeEveryEntry(), std::move(group),
            [batch = std::move(batch)](bool success, const std::string& root, const std::string& folder,
                                       std::vector<std::string> files, std::vector<std::uint64_t> sizes) {
              if (!batch) return;
              std::vector<FileSizeResult> sized;
              for (std::size_t i = 0; i < files.size(); ++i) sized.push_back({std::move(files[i]), sizes[i]});
              batch(success, root, folder, std::move(sized));
            },
            std::move(done));
}

std::vector<std::string> FileSystemOperationController::RemoveNestedDirectories(std::vector<std::string> folders) {
  for (std::string& folder : folders) {
    if (!folder.ends_with('/')) folder += '/';
  }
  std::sort(folders.begin(), folders.end());
  std::vector<std::string> kept;
  for (std::string& folder : folders) {
    // Every entry ends with "/", so a folder inside a kept one begins with all of it.
    if (!kept.empty() && folder.starts_with(kept.back())) continue;
    kept.push_back(std::move(folder));
  }
  return kept;
}

void FileSystemOperationController::StartWalk(std::vector<std::string> folderUris, bool withSizes,
                                              EntryFilter filter, thread::OperationGroup::Preparer group, Step batch,
                                              DoneCallback done) {
  if (folderUris.empty()) {
    if (done) done(true);
    return;
  }
  NextBatch(std::make_shared<WalkContext>(WalkContext{DirectoryWalk(std::move(folderUris), withSizes, std::move(filter)),
                                                      std::move(group), std::move(batch), std::move(done)}));
}

void FileSystemOperationController::NextBatch(const std::shared_ptr<WalkContext>& context) {
  if (const auto end = context->walk.Advance()) {
    if (context->done) context->done(*end);
    return;
  }
  auto batch = std::make_shared<FileUriBatch>();
  AddRequest(
      "GetBatchOfFileUris",
      [context, batch](Operation& operation) { *batch = context->walk.ReadBatch(ContextOf(operation)); },
      [this, alive = std::weak_ptr(lifetime_), context, batch](Operation& operation) {
        const bool success = !operation.IsCancelled();
        if (success) context->walk.Accept(*batch);
        std::vector<std::string> files = success ? std::move(batch->files) : std::vector<std::string>();
        if (!files.empty()) {
          context->batch(true, context->walk.Root(), context->walk.CurrentFolder(), std::move(files),
                         std::move(batch->sizes));
          if (alive.expired()) return;  // the callback destroyed the controller, and the walk with it
        }
        if (success) {
          NextBatch(context);
        } else if (context->done) {
          context->done(false);
        }
      },
      // Tracked by the caller's group without items of its own.
      context->group.AddItems(0, 0.0));
}

void FileSystemOperationController::RemoveEmptyDirectories(std::vector<std::string> directoryUris,
                                                           Operation::ProgressConfiguration progress,
                                                           RemoveEmptyDirectoriesCallback callback) {
  auto input = std::make_shared<std::vector<std::string>>(std::move(directoryUris));
  auto result = std::make_shared<RemoveEmptyDirectoriesResult>();
  AddRequest(
      "RemoveEmptyDirectories",
      [input, result](Operation& operation) { *result = work::RemoveEmptyDirectories(*input, ContextOf(operation)); },
      [result, callback = std::move(callback)](Operation& operation) {
        if (!callback) return;
        if (operation.IsCancelled()) {
          callback({RemoveEmptyDirectoriesResult::Status::Cancelled, {}, {}});
        } else {
          callback(std::move(*result));
        }
      },
      std::move(progress));
}

}  // namespace velmor::filesystem
