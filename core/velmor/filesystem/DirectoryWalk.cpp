#include "velmor/filesystem/DirectoryWalk.h"

#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/filesystem/SystemFunctions.h"
#include "velmor/logging/Log.h"

namespace velmor::filesystem {
namespace fs = std::filesystem;
namespace {

// The kind of an entry the walk may take: a regular file (also through a link) or a folder
// that is not itself a link.
std::optional<EntryKind> KindOf(const fs::directory_entry& entry, const std::string& path) {
  std::error_code error;
  const fs::file_status status = entry.status(error);
  if (fs::is_regular_file(status)) return EntryKind::RegularFile;
  if (error || !fs::is_directory(status)) return std::nullopt;
  const fs::file_status own = entry.symlink_status(error);
  if (error) {
    VELMOR_LOG_WARNING(Library) << "Failed to determine if directory '" << path
                                << "' is a symbolic link: " << error.value();
    return std::nullopt;
  }
  if (fs::is_symlink(own)) return std::nullopt;
  return EntryKind::Folder;
}

}  // namespace

EntryFilter TakeEveryEntry() {
  return [](EntryKind, const std::string&) { return true; };
}

EntryFilter TakeVisibleEntriesWithExtensions(std::vector<std::string> extensions) {
  return [extensions = std::move(extensions)](EntryKind kind, const std::string& path) {
    if (IsHidden(path)) return false;
    return kind == EntryKind::Folder || HasValidExtension(path, extensions);
  };
}

DirectoryWalk::DirectoryWalk(std::vector<std::string> rootUris, bool withSizes, EntryFilter filter)
    : roots_(std::make_move_iterator(rootUris.begin()), std::make_move_iterator(rootUris.end())),
      withSizes_(withSizes),
      filter_(std::move(filter)) {}

bool DirectoryWalk::Open(const std::string& folderUri) {
  const std::string path = PathOfUriText(folderUri);
  std::error_code error;
  iterator_ = fs::directory_iterator(fs::path(path), error);
  if (!error) return true;
  VELMOR_LOG_WARNING(Library) << "Failed to construct directory iterator: " << error.message()
                              << ", directory: " << path;
  iterator_ = fs::directory_iterator();
  return false;
}

std::optional<bool> DirectoryWalk::Advance() {
  if (iterator_ != fs::directory_iterator()) return std::nullopt;
  while (true) {
    if (!pendingFolders_.empty()) {
      currentFolder_ = std::move(pendingFolders_.front());
      pendingFolders_.pop_front();
      if (Open(currentFolder_)) return std::nullopt;
    } else if (!roots_.empty()) {
      root_ = std::move(roots_.front());
      roots_.pop_front();
      currentFolder_ = root_;
      if (!IsDirectory(PathOfUriText(root_)) || Open(root_)) return std::nullopt;
    } else {
      return everyFolderOpened_;
    }
    // Logged by Open; one folder that cannot be read does not end the walk.
    everyFolderOpened_ = false;
  }
}

FileUriBatch DirectoryWalk::ReadBatch(const OperationContext& operation) const {
  FileUriBatch batch;
  fs::directory_iterator entries = iterator_;
  while (entries != fs::directory_iterator()) {
    if (batch.files.size() == kBatchSize || operation.isCancelled()) break;
    const std::string path = entries->path().string();
    std::string message;
    if (!IsValidUtf8(path, &message)) {
      VELMOR_LOG_WARNING(Library) << "Failed to convert child path to UTF-8: " << message << ".";
    } else if (const auto kind = KindOf(*entries, path); kind && filter_(*kind, path)) {
      const std::string uri = UriTextOfPath(ToGenericString(entries->path()));
      if (*kind == EntryKind::Folder) {
        batch.folders.push_back(uri);
      } else {
        batch.files.push_back(uri);
        if (withSizes_) batch.sizes.push_back(GetFileSize(path));
      }
    }
    std::error_code error;
    entries.increment(error);
    if (error) {
      VELMOR_LOG_WARNING(Library) << "Failed to increment directory iterator: " << error.message()
                                  << ", iterating past path: " << path;
      entries = fs::directory_iterator();
    }
  }
  batch.position = entries;
  return batch;
}

void DirectoryWalk::Accept(FileUriBatch& batch) {
  pendingFolders_.insert(pendingFolders_.end(), std::make_move_iterator(batch.folders.begin()),
                         std::make_move_iterator(batch.folders.end()));
  batch.folders.clear();
  iterator_ = std::move(batch.position);
}

}  // namespace velmor::filesystem
