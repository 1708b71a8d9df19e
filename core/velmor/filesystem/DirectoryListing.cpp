#include "velmor/filesystem/DirectoryListing.h"

#include <optional>
#include <regex>

#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::filesystem {
namespace fs = std::filesystem;
namespace {

// The path in double quotes, an embedded quote or "&" escaped with "&".
std::string Quoted(std::string_view path) {
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '&') quoted += '&';
    quoted += c;
  }
  return quoted + "\"";
}

class Lister {
 public:
  Lister(const DirectoryContentsOptions& options, std::optional<std::regex> pattern)
      : options_(options), pattern_(std::move(pattern)) {}

  void Add(const fs::directory_entry& entry, DirectoryContents& contents) {
    std::error_code error;
    const fs::file_status status = entry.status(error);
    if (error) {
      VELMOR_LOG_WARNING(Filesystem) << "Failed to get status: " << error.category().name() << ":" << error.value();
      return;
    }
    const bool isFile = fs::is_regular_file(status) && (options_.kinds & DirectoryContentsOptions::kFiles) != 0;
    const bool isFolder = fs::is_directory(status) && (options_.kinds & DirectoryContentsOptions::kFolders) != 0;
    if (!isFile && !isFolder) return;
    if (!NamePasses(entry.path().filename().string(), contents)) return;
    std::string message;
    std::string path = entry.path().string();
    if (IsValidUtf8(path, &message)) {
      (isFile ? contents.files : contents.folders).push_back(std::move(path));
    } else if (options_.conversionPolicy == ConversionPolicy::Keep) {
      (isFile ? contents.unconvertibleFiles : contents.unconvertibleFolders).push_back(entry.path());
    } else {
      Unconvertible(message, contents);
    }
  }

 private:
  bool NamePasses(const std::string& name, DirectoryContents& contents) {
    if (!pattern_) return true;
    std::string message;
    if (!IsValidUtf8(name, &message)) {
      Unconvertible(message, contents);
      return false;
    }
    return std::regex_match(name, *pattern_);
  }

  void Unconvertible(const std::string& message, DirectoryContents& contents) {
    VELMOR_LOG_WARNING(Filesystem) << "Failed to convert child path to UTF-8: " << message << ".";
    if (options_.conversionPolicy == ConversionPolicy::Stop) contents.status = Status::DeviceError;
  }

  const DirectoryContentsOptions& options_;
  std::optional<std::regex> pattern_;
};

std::optional<std::regex> CompiledPattern(const std::string& pattern, bool& valid) {
  valid = true;
  if (pattern.empty()) return std::nullopt;
  try {
    return std::regex(pattern, std::regex::ECMAScript);
  } catch (const std::regex_error&) {
    valid = false;
    return std::nullopt;
  }
}

bool AppendList(std::vector<std::string>& list, std::string_view folder, const std::string& pattern, int kind) {
  DirectoryContentsOptions options;
  options.kinds = kind;
  options.pattern = pattern;
  DirectoryContents contents = GetDirectoryContents(folder, options);
  if (contents.status != Status::Success) return false;
  std::vector<std::string>& found = kind == DirectoryContentsOptions::kFiles ? contents.files : contents.folders;
  if (list.empty()) {
    list = std::move(found);
  } else {
    list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return true;
}

}  // namespace

DirectoryContents GetDirectoryContents(std::string_view folder, const DirectoryContentsOptions& options) {
  DirectoryContents contents;
  const auto path = ToPath(folder);
  if (!path) {
    VELMOR_LOG_WARNING(Filesystem) << "The path \"" << folder << "\"is not a directory";
    contents.status = Status::InvalidArgument;
    return contents;
  }
  bool validPattern = true;
  Lister lister(options, CompiledPattern(options.pattern, validPattern));
  if (!validPattern) {
    VELMOR_LOG_WARNING(Filesystem) << "The name pattern \"" << options.pattern << "\" is not a regular expression";
    contents.status = Status::InvalidArgument;
    return contents;
  }
  std::error_code error;
  if (!fs::is_directory(*path, error)) {
    contents.status = Status::NotFound;
    return contents;
  }
  fs::directory_iterator entries(*path, error);
  if (error) {
    VELMOR_LOG_WARNING(Filesystem) << "Failed to create directory iterator for path '" << Quoted(folder)
                                   << "' with error code " << error.value() << ".";
    contents.status = MapBoostError(error, "GetDirectoryContents");
    return contents;
  }
  for (; entries != fs::directory_iterator() && contents.status == Status::Success;) {
    if (options.cancelQuery && options.cancelQuery()) {
      contents.status = Status::Aborted;
      break;
    }
    lister.Add(*entries, contents);
    entries.increment(error);
    if (error) {
      VELMOR_LOG_WARNING(Filesystem) << "Failed to increment directory iterator when listing directory contents "
                                        "with error code "
                                     << error.value() << ".";
      contents.status = MapBoostError(error, "GetDirectoryContents");
    }
  }
  return contents;
}

bool ListFiles(std::vector<std::string>& list, std::string_view folder, const std::string& pattern) {
  return AppendList(list, folder, pattern, DirectoryContentsOptions::kFiles);
}

bool ListDirectories(std::vector<std::string>& list, std::string_view folder, const std::string& pattern) {
  return AppendList(list, folder, pattern, DirectoryContentsOptions::kFolders);
}

}  // namespace velmor::filesystem
