#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::filesystem {

// Paths cross every interface as UTF-8 text with "/" separators ("\" is an ordinary
// file-name character here). A drive is the mount point that holds a path.

// The path of a text; no value for the empty text, and for text that is not valid UTF-8 or
// holds a NUL (logged as a warning).
std::optional<std::filesystem::path> ToPath(std::string_view text);
// Whether `text` is valid UTF-8; `message` receives the converter's text when it is not.
bool IsValidUtf8(std::string_view text, std::string* message = nullptr);

std::string ToGenericString(const std::filesystem::path& path);
std::string ToGenericPath(std::string_view text);

std::string GetFilename(std::string_view path);
std::string GetStem(std::string_view path);
std::string GetExtension(std::string_view path);  // with its dot; empty when none
std::string GetParentPath(std::string_view path);
// The name of a folder, or of the folder that holds a file (logged: callers mean folders).
std::string GetFolderName(std::string_view path);
// The mount point that holds an absolute path; empty for a relative path.
std::string GetDrive(std::string_view path);
// An absolute path relative to its mount point, with a leading "/"; empty for the mount
// point itself; a relative path unchanged.
std::string StripDrive(std::string_view path);
// The parts joined with "/" where neither side has one; empty parts are skipped and an
// absolute later part does not replace what came before. Empty when a part is not UTF-8.
std::string Join(const std::vector<std::string>& parts);
// `path` relative to `base`, through existing symbolic links; `path` itself when that fails.
std::string GetRelativePath(std::string_view base, std::string_view path);
// The absolute, normalised local path of a "file" URI or of a plain path. Only URIs are
// percent-decoded: a plain path keeps every "%". Empty for other schemes and remote hosts.
std::string UriToPath(std::string_view text);
std::string UrlDecode(std::string_view text);

bool IsAbsolute(std::string_view path);
// Whether the path is the mount point of a file system ("/", "/media/usb").
bool IsRootPath(std::string_view path);
// Whether the name is one component of a path, usable as a file name inside a folder: not
// empty, not "." or "..", without "/" and without NUL.
bool IsFileNameComponent(std::string_view name);

}  // namespace velmor::filesystem
