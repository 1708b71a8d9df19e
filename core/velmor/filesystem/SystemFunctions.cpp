#include "velmor/filesystem/SystemFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "velmor/URI.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"
#include "velmor/os/Files.h"
#include "velmor/os/System.h"

namespace velmor::filesystem {
namespace {

// Status of the item itself (a link is not followed); false with the error text on failure.
bool ItemStatus(std::string_view path, struct stat& info, std::string& error) {
  if (::lstat(std::string(path).c_str(), &info) == 0) return true;
  error = GetWindowsErrorText(errno);
  return false;
}

bool HasHiddenName(std::string_view path) {
  return std::filesystem::path(path).lexically_normal().filename().string().starts_with('.');
}

constexpr std::string_view kDesktopEntryGroup = "[Desktop Entry]";

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Whether a desktop-entry line sets the icon key itself (not one of its translations).
bool SetsIcon(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == "Icon";
}

// The desktop entry with `iconLine` as the icon of its main group: in place of the icon lines
// there, else right after the group's header, else in a new group at the top. Every other line
// stays as it was.
std::string WithIcon(std::string_view entry, const std::string& iconLine) {
  std::string result;
  std::optional<std::size_t> afterHeader;
  bool inGroup = false;
  bool replaced = false;
  for (std::size_t start = 0; start < entry.size();) {
    const std::size_t end = std::min(entry.find('\n', start), entry.size());
    const std::string_view line = entry.substr(start, end - start);
    const std::string_view content = Trimmed(line);
    if (content.starts_with('[')) inGroup = content == kDesktopEntryGroup;
    const bool icon = inGroup && SetsIcon(content);
    result += icon ? iconLine + (line.ends_with('\r') ? "\r" : "") : std::string(line);
    result += '\n';
    replaced = replaced || icon;
    if (inGroup && !afterHeader) afterHeader = result.size();
    start = end + 1;
  }
  if (replaced) return result;
  if (afterHeader) return result.insert(*afterHeader, iconLine + "\n");
  return std::string(kDesktopEntryGroup) + "\n" + iconLine + "\n" + result;
}

}  // namespace

std::string GetWindowsErrorText(int error) {
  const std::string text = os::SystemErrorText(error);
  if (text.starts_with("Unknown error")) return "Unknown Windows error, code = " + std::to_string(error);
  return text;
}

bool IsHidden(std::string_view path, std::string& error) {
  std::string message;
  if (!IsValidUtf8(path, &message) || path.empty()) {
    error = "Failed to convert path '" + std::string(path) + "' to UTF-16: " + message;
    return false;
  }
  struct stat info {};
  return ItemStatus(path, info, error) && HasHiddenName(path);
}

bool IsHidden(std::string_view path) {
  std::string error;
  const bool hidden = IsHidden(path, error);
  if (!error.empty()) VELMOR_LOG_WARNING(Filesystem) << error;
  return hidden;
}

bool SetHidden(std::string_view path, std::string& error) {
  if (!ToPath(path)) return false;
  struct stat info {};
  if (!ItemStatus(path, info, error)) return false;
  if (HasHiddenName(path)) return true;
  error = "Only items whose names begin with '.' are hidden on this system";
  return false;
}

bool IsReadable(std::string_view path) {
  const auto converted = ToPath(path);
  return converted && ::access(converted->c_str(), R_OK) == 0;
}

bool IsWritable(std::string_view path) {
  const auto converted = ToPath(path);
  struct stat info {};
  if (!converted || ::stat(converted->c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  // Without any write bit the file is read-only, also for a user whom access() lets write.
  return (info.st_mode & 0222) != 0 && ::access(converted->c_str(), W_OK) == 0;
}

bool RevealInExplorer(std::string_view path) {
  const auto converted = ToPath(path);
  std::error_code error;
  if (!converted || !std::filesystem::exists(*converted, error)) return false;
  const std::filesystem::path absolute = std::filesystem::absolute(*converted, error).lexically_normal();
  return os::RevealInFileManager(URI::FromFilePath(absolute.string()).ToString(), absolute.parent_path().string());
}

bool SetFolderIcon(std::string_view folder, std::string_view iconFile) {
  const auto folderPath = ToPath(folder);
  const auto iconPath = ToPath(iconFile);
  // A line break would add entries of the caller's choosing to the desktop entry.
  if (!folderPath || !iconPath || iconFile.find_first_of("\r\n") != std::string_view::npos) return false;
  std::error_code error;
  if (!std::filesystem::is_directory(*folderPath, error)) return false;
  const std::string entryFile = (*folderPath / ".directory").string();
  std::string entry;
  if (Exists(entryFile)) {
    entry = ReadFile(entryFile);
    // An entry that cannot be read is kept rather than replaced by the icon alone.
    if (entry.empty() && GetFileSize(entryFile) != 0) return false;
  }
  return WriteFile(entryFile, WithIcon(entry, "Icon=" + std::string(iconFile)));
}

bool SendToRecycleBin(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return false;
  QFile file(QFile::decodeName(QByteArray::fromStdString(converted->string())));
  if (file.moveToTrash()) return true;
  VELMOR_LOG_WARNING(Filesystem) << "Failed to send file \"" << path
                                 << "\" to the Recycle Bin, with error: " << static_cast<int>(file.error());
  return false;
}

}  // namespace velmor::filesystem
