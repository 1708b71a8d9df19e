#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velmor/filesystem/FileOperationResults.h"

namespace velmor::filesystem {

enum class EntryKind { RegularFile, Folder };
// Decides which entries a walk takes.
using EntryFilter = std::function<bool(EntryKind kind, const std::string& path)>;

// Every regular file and every folder.
EntryFilter TakeEveryEntry();
// Entries that are not hidden: every folder, and files with one of the extensions
// (lower-case, without the dot).
EntryFilter TakeVisibleEntriesWithExtensions(std::vector<std::string> extensions);

// What one batch read: file and folder URI texts in the folder's order, and where to go on.
struct FileUriBatch {
  std::vector<std::string> files;
  std::vector<std::uint64_t> sizes;  // one per file when the walk reads sizes
  std::vector<std::string> folders;
  std::filesystem::directory_iterator position;
};

// The state of a breadth-first walk over folder trees, read in batches of files of one folder.
// Subfolders are walked after the folder that holds them, in the order they were found; a
// symbolic link to a folder is not followed. One batch at a time: Advance and Accept run on
// the owner's thread, ReadBatch on a worker in between.
class DirectoryWalk {
 public:
  static constexpr std::uint64_t kBatchSize = 50;

  DirectoryWalk(std::vector<std::string> rootUris, bool withSizes, EntryFilter filter);

  // Moves on to the next folder when the current one is exhausted, past folders that cannot be
  // opened (logged). No value when a batch is to be read; else the walk's end: true after the
  // last root, false when a folder was left out. A root that is no folder gives one empty batch.
  std::optional<bool> Advance();
  FileUriBatch ReadBatch(const OperationContext& operation) const;
  // Takes a read batch's position and queues the folders it found.
  void Accept(FileUriBatch& batch);

  const std::string& Root() const { return root_; }
  const std::string& CurrentFolder() const { return currentFolder_; }

 private:
  bool Open(const std::string& folderUri);

  std::deque<std::string> roots_;
  bool withSizes_;
  EntryFilter filter_;
  std::string root_;
  std::string currentFolder_;
  std::filesystem::directory_iterator iterator_;
  std::deque<std::string> pendingFolders_;
  bool everyFolderOpened_ = true;
};

}  // namespace velmor::filesystem
