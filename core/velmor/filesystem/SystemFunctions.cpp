#include "velmor/filesystem/SystemFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <filesystem>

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
  return WriteFile((*folderPath / ".directory").string(), "[Desktop Entry]\nIcon=" + std::string(iconFile) + "\n");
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
