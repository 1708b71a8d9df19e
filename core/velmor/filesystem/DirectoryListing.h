#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/filesystem/Status.h"

namespace velmor::filesystem {

// What to do with an entry whose name is not valid UTF-8.
enum class ConversionPolicy : int {
  Stop = 0,  // stop the listing with DeviceError
  Skip = 1,  // log it and leave it out
  Keep = 2,  // keep its raw path in the matching unconvertible list
};

struct DirectoryContentsOptions {
  static constexpr int kFiles = 1;
  static constexpr int kFolders = 2;

  int kinds = kFiles | kFolders;
  // ECMAScript expression the whole UTF-8 name must match; empty lets every name through.
  std::string pattern;
  std::function<bool()> cancelQuery;  // asked before each entry; true stops with Aborted
  ConversionPolicy conversionPolicy = ConversionPolicy::Stop;
};

// The entries of one folder, in the order the system gives them, following symbolic links.
struct DirectoryContents {
  Status status = Status::Success;
  std::vector<std::string> files;  // full UTF-8 paths
  std::vector<std::string> folders;
  std::vector<std::filesystem::path> unconvertibleFiles;  // names that are not UTF-8
  std::vector<std::filesystem::path> unconvertibleFolders;
};

DirectoryContents GetDirectoryContents(std::string_view folder, const DirectoryContentsOptions& options);
// Append the folder's matching files (folders) to `list`; false, leaving `list` alone, when
// the listing fails or meets a name that is not UTF-8.
bool ListFiles(std::vector<std::string>& list, std::string_view folder, const std::string& pattern);
bool ListDirectories(std::vector<std::string>& list, std::string_view folder, const std::string& pattern);

}  // namespace velmor::filesystem
