#include "velmor/filesystem/Paths.h"

#include <stdexcept>

#include "velmor/URI.h"
#include "velmor/Utf.h"
#include "velmor/logging/Log.h"
#include "velmor/os/Files.h"

namespace velmor::filesystem {
namespace {

// Hand-written rather than regular expressions: the standard library's matcher recurses once
// per character and overflows the stack on long paths. A regular expression's "." matched no
// line break, and neither do these checks.
bool IsSingleLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Two or more scheme characters before the first ":", so that a drive letter ("C:") is no scheme.
bool HasUriScheme(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  const std::size_t colon =
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-", 1);
  return colon != std::string_view::npos && colon >= 2 && text[colon] == ':' && IsSingleLine(text.substr(colon + 1));
}

// A Windows drive in a URI's path: "/C:/x".
bool IsSlashDrivePath(std::string_view path) {
  return path.size() >= 4 && path[0] == '/' && IsAsciiLetter(path[1]) && path[2] == ':' && path[3] == '/' &&
         IsSingleLine(path.substr(4));
}

std::string WithoutTrailingSeparator(std::string text) {
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::filesystem::path Lexical(std::string_view text) {
  return std::filesystem::path(WithoutTrailingSeparator(std::string(text))).lexically_normal();
}

// The path of a "file" URI given as text, not yet checked or normalised; nullopt for
// another scheme or a remote host.
std::optional<std::string> FileUriPath(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (text.substr(0, colon) != "file") return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  if (rest.starts_with("//")) {
    const std::size_t pathStart = std::min(rest.find('/', 2), rest.size());
    const std::string host = URI::PercentDecode(rest.substr(2, pathStart - 2));
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = rest.substr(pathStart);
  }
  std::string path = URI::PercentDecode(rest);
  // A Windows drive in stored data: "/C:/x" names "C:/x".
  if (IsSlashDrivePath(path)) path.erase(0, 1);
  return path;
}

// One part of a path (its name, stem, ...) as text; empty when the text is not a path.
std::string PathPart(std::string_view text, std::filesystem::path (std::filesystem::path::*part)() const) {
  const auto converted = ToPath(text);
  return converted ? ((*converted).*part)().string() : std::string();
}

}  // namespace

bool IsValidUtf8(std::string_view text, std::string* message) {
  if (text.find('\0') != std::string_view::npos) {
    if (message != nullptr) *message = "the text holds a NUL character";
    return false;
  }
  try {
    std::wstring ignored;
    ConvertUtf8ToUtf16(std::string(text).c_str(), ignored);
    return true;
  } catch (const std::range_error& error) {
    if (message != nullptr) *message = error.what();
    return false;
  }
}

std::optional<std::filesystem::path> ToPath(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string message;
  if (!IsValidUtf8(text, &message)) {
    VELMOR_LOG_WARNING(Filesystem) << "Failed to convert path '" << text << "' to boost path: " << message;
    return std::nullopt;
  }
  return std::filesystem::path(text);
}

std::string ToGenericString(const std::filesystem::path& path) { return path.generic_string(); }

std::string ToGenericPath(std::string_view text) {
  const auto path = ToPath(text);
  return path ? ToGenericString(*path) : std::string();
}

std::string GetFilename(std::string_view path) { return PathPart(path, &std::filesystem::path::filename); }

std::string GetStem(std::string_view path) { return PathPart(path, &std::filesystem::path::stem); }

std::string GetExtension(std::string_view path) { return PathPart(path, &std::filesystem::path::extension); }

std::string GetParentPath(std::string_view path) { return PathPart(path, &std::filesystem::path::parent_path); }

std::string GetFolderName(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return {};
  std::error_code error;
  const std::filesystem::path folder(WithoutTrailingSeparator(converted->string()));
  if (std::filesystem::is_directory(folder, error)) return folder.filename().string();
  if (std::filesystem::is_regular_file(folder, error)) {
    VELMOR_LOG_WARNING(Filesystem) << "GetFolderName called on a file (not folder) path: '" << path;
    return folder.parent_path().filename().string();
  }
  return {};
}

std::string GetDrive(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted || !converted->is_absolute()) return {};
  return os::MountPointOf(converted->string());
}

std::string StripDrive(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted) return {};
  if (!converted->is_absolute()) return std::string(path);
  const std::string drive = os::MountPointOf(converted->string());
  const std::string normal = Lexical(path).string();
  if (drive == "/" || !normal.starts_with(drive)) return normal;
  const std::string rest = normal.substr(std::min(drive.size(), normal.size()));
  return rest.empty() || rest == "/" ? std::string() : rest;
}

std::string Join(const std::vector<std::string>& parts) {
  if (parts.empty()) return {};
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    if (!ToPath(part)) return {};
    if (i > 0 && !joined.empty() && joined.back() != '/' && part.front() != '/') joined += '/';
    joined += part;
  }
  return joined;
}

std::string GetRelativePath(std::string_view base, std::string_view path) {
  const bool converted = (base.empty() || ToPath(base)) && (path.empty() || ToPath(path));
  std::error_code error;
  std::filesystem::path relative;
  if (converted) {
    relative = std::filesystem::relative(std::filesystem::path(path),
                                         std::filesystem::path(WithoutTrailingSeparator(std::string(base))), error);
  }
  if (!converted || error || relative.empty()) {
    VELMOR_LOG_ERROR(Filesystem) << "Failed to find a relative path for '" << path << "' over '" << base << "'";
    return std::string(path);
  }
  return relative.string();
}

std::string UriToPath(std::string_view text) {
  std::string path(text);
  if (HasUriScheme(text)) {
    const auto filePath = FileUriPath(text);
    if (!filePath) return {};
    path = *filePath;
  }
  if (!ToPath(path)) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Lexical(path), error);
  if (error) return {};
  return WithoutTrailingSeparator(absolute.lexically_normal().generic_string());
}

std::string UrlDecode(std::string_view text) { return URI::PercentDecode(text); }

bool IsAbsolute(std::string_view path) {
  const auto converted = ToPath(path);
  return converted && converted->is_absolute();
}

bool IsRootPath(std::string_view path) {
  const auto converted = ToPath(path);
  if (!converted || !converted->is_absolute()) return false;
  return os::MountPointOf(converted->string()) == Lexical(path).string();
}

bool IsFileNameComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace velmor::filesystem
