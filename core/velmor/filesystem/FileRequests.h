#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velmor/filesystem/FileOperationResults.h"

namespace velmor::filesystem {

// The local path of a URI text: empty unless it is a "file" URI of this machine (empty host
// or "localhost"), so that no other URI can name a local file.
std::string PathOfUriText(const std::string& uriText);
// The "file" URI text of a local path.
std::string UriTextOfPath(const std::string& path);

// Whether the path's extension, lower-cased, is one of `extensions` (lower-case, no dot).
bool HasValidExtension(std::string_view path, const std::vector<std::string>& extensions);
// ".DS_Store", "desktop.ini" and "Thumbs.db" in any case: folder-view files that systems leave
// in folders, on file systems that ignore case in names.
bool IsSystemFileName(std::string_view name);

// The work of the file-system operation controller's requests; each handles its items in
// order and stops before the next item once the operation is cancelled.
namespace work {

// Existing regular files become the URI text of their path; other entries stay as they are.
void ConvertFilePathsToFileUris(std::vector<std::string>& paths, const OperationContext& operation);

struct SortedUris {
  std::vector<std::string> directories;
  std::vector<std::string> files;
};
// Folders (also through links), and regular files with one of the extensions; the rest is dropped.
SortedUris SortUrisIntoValidFilesAndDirectories(const std::vector<std::string>& uris,
                                                const std::vector<std::string>& extensions,
                                                const OperationContext& operation);

std::vector<FileSizeResult> GetFileSizes(const std::vector<std::string>& uris, const OperationContext& operation);

// True only when every item was handled and went to the trash.
bool MoveFileUrisToTrash(const std::vector<std::string>& uris, const OperationContext& operation);

}  // namespace work
}  // namespace velmor::filesystem
