#include "velmor/filesystem/FileRequests.h"

#include <algorithm>
#include <filesystem>

#include "velmor/URI.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/filesystem/SystemFunctions.h"
#include "velmor/logging/Log.h"

namespace velmor::filesystem {

std::string PathOfUriText(const std::string& uriText) {
  const URI uri(uriText);
  return uri.IsFile() ? uri.ToFilePath() : std::string();
}

std::string UriTextOfPath(const std::string& path) { return URI::FromFilePath(path).ToString(); }

bool HasValidExtension(std::string_view path, const std::vector<std::string>& extensions) {
  std::string extension = GetExtension(path);
  if (extension.empty()) return false;
  extension.erase(0, 1);
  URI::ToLowerInPlace(extension);
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool IsSystemFileName(std::string_view name) {
  std::string lower(name);
  URI::ToLowerInPlace(lower);
  return lower == ".ds_store" || lower == "desktop.ini" || lower == "thumbs.db";
}

namespace work {

void ConvertFilePathsToFileUris(std::vector<std::string>& paths, const OperationContext& operation) {
  for (std::string& entry : paths) {
    if (operation.isCancelled()) return;
    if (IsRegularFile(entry)) entry = UriTextOfPath(ToGenericPath(entry));
  }
}

SortedUris SortUrisIntoValidFilesAndDirectories(const std::vector<std::string>& uris,
                                                const std::vector<std::string>& extensions,
                                                const OperationContext& operation) {
  SortedUris sorted;
  for (const std::string& uri : uris) {
    if (operation.isCancelled()) break;
    const std::string path = PathOfUriText(uri);
    const auto converted = ToPath(path);
    if (!converted) continue;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(*converted, error);
    if (error) continue;
    if (std::filesystem::is_regular_file(status) && HasValidExtension(path, extensions)) {
      sorted.files.push_back(uri);
    } else if (std::filesystem::is_directory(status)) {
      sorted.directories.push_back(uri);
    }
  }
  return sorted;
}

std::vector<FileSizeResult> GetFileSizes(const std::vector<std::string>& uris, const OperationContext& operation) {
  std::vector<FileSizeResult> results;
  for (const std::string& uri : uris) {
    if (operation.isCancelled()) break;
    results.push_back({uri, GetFileSize(PathOfUriText(uri))});
  }
  return results;
}

bool MoveFileUrisToTrash(const std::vector<std::string>& uris, const OperationContext& operation) {
  bool allSent = true;
  for (const std::string& uri : uris) {
    if (operation.isCancelled()) return false;  // items left unhandled
    const std::string path = PathOfUriText(uri);
    if (!Exists(path)) {
      VELMOR_LOG_INFO(Library) << "Could not send file \"" << path << "\" to the trash because it does not exist";
      allSent = false;
    } else if (!SendToRecycleBin(path)) {
      allSent = false;
    }
  }
  return allSent;
}

}  // namespace work
}  // namespace velmor::filesystem
