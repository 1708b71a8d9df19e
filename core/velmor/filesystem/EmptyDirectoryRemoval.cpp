#include "velmor/filesystem/EmptyDirectoryRemoval.h"

#include <algorithm>
#include <filesystem>

#include "velmor/filesystem/DirectoryListing.h"
#include "velmor/filesystem/FileRequests.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::filesystem::work {
namespace {

const std::string kVisibleNames = "^(?![.]).*";

bool IsSymbolicLink(const std::string& path) {
  std::error_code error;
  const auto converted = ToPath(path);
  return converted && std::filesystem::is_symlink(std::filesystem::symlink_status(*converted, error));
}

class Remover {
 public:
  explicit Remover(RemoveEmptyDirectoriesResult& result) : result_(result) {}

  // Adds the folder's subfolders to `pending`; false when it cannot be listed.
  bool Visit(const std::string& folder, std::vector<std::string>& pending) {
    if (IsSymbolicLink(folder)) {
      NotEmpty(folder);
      return false;
    }
    std::vector<std::string> subfolders;
    if (!ListDirectories(subfolders, folder, kVisibleNames)) {
      Failed(folder);
      return false;
    }
    for (std::string& subfolder : subfolders) {
      if (!IsSymbolicLink(subfolder)) pending.push_back(std::move(subfolder));
    }
    return true;
  }

  void RemoveIfEmpty(const std::string& folder) {
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    if (!ListFiles(files, folder, "") || !ListDirectories(subfolders, folder, kVisibleNames)) {
      Failed(folder);
      return;
    }
    if (subfolders.empty() && !files.empty() && std::all_of(files.begin(), files.end(), [](const std::string& f) {
          return IsSystemFileName(GetFilename(f));
        })) {
      DeleteSystemFiles(files);
    }
    if (!subfolders.empty() || !files.empty()) {
      NotEmpty(folder);
    } else if (!DeleteDirectory(folder, DeleteMode::OnlyWhenEmpty)) {
      Failed(folder);
    }
  }

 private:
  // Deletes the files in order; the list keeps those that remain.
  static void DeleteSystemFiles(std::vector<std::string>& files) {
    for (auto file = files.begin(); file != files.end(); ++file) {
      if (!Remove(*file)) {
        VELMOR_LOG_INFO(Library) << "Failed to delete '" << *file << "' when attempting to delete empty directories.";
        files.erase(files.begin(), file);
        return;
      }
    }
    files.clear();
  }

  void Failed(const std::string& folder) {
    result_.status = RemoveEmptyDirectoriesResult::Status::Error;
    result_.failedDirectoryUris.push_back(UriTextOfPath(folder));
  }

  void NotEmpty(const std::string& folder) {
    if (result_.status != RemoveEmptyDirectoriesResult::Status::Error) {
      result_.status = RemoveEmptyDirectoriesResult::Status::SomeNotEmpty;
    }
    result_.nonEmptyDirectoryUris.push_back(UriTextOfPath(folder));
  }

  RemoveEmptyDirectoriesResult& result_;
};

}  // namespace

RemoveEmptyDirectoriesResult RemoveEmptyDirectories(const std::vector<std::string>& directoryUris,
                                                    const OperationContext& operation) {
  RemoveEmptyDirectoriesResult result;
  Remover remover(result);
  std::vector<std::string> roots = directoryUris;
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<std::string> pending;
  for (const std::string& root : roots) pending.push_back(PathOfUriText(root));

  std::vector<std::string> visited;
  while (!pending.empty() && !operation.isCancelled()) {
    std::string folder = std::move(pending.back());
    pending.pop_back();
    if (!Exists(folder)) continue;
    if (remover.Visit(folder, pending)) visited.push_back(std::move(folder));
  }
  while (!visited.empty() && !operation.isCancelled()) {
    const std::string folder = std::move(visited.back());
    visited.pop_back();
    if (Exists(folder)) remover.RemoveIfEmpty(folder);
  }
  return result;
}

}  // namespace velmor::filesystem::work
