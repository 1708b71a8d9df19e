#include "velmor/format/SampleLocations.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "velmor/URI.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

// "file:///" of a file URI whose path is relative once those characters are cut off.
constexpr std::size_t kFileUriPrefixLength = 8;

// Lexically normal, without a trailing separator, so that folders compare by their components
// however they were written.
std::filesystem::path Normalised(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

// The part of `path` below `folder` when `path` lies strictly inside it, whole components
// compared (so "/Content2" is not inside "/Content"); an empty folder holds nothing.
std::optional<std::filesystem::path> PathInside(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return std::nullopt;
  const std::filesystem::path base = Normalised(folder);
  const std::filesystem::path full = Normalised(path);
  auto [baseAt, fullAt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (baseAt != base.end() || fullAt == full.end()) return std::nullopt;
  std::filesystem::path rest;
  for (; fullAt != full.end(); ++fullAt) rest /= *fullAt;
  return rest;
}

std::string UriText(const std::string& scheme, const std::string& path) {
  return URI(scheme, "", URI::EncodePath(path)).ToString();
}

// A relative path encoded as a file URI's path would be, without the URI around it.
std::string EncodedRelativePath(const std::string& relative) {
  return UriText("file", "/" + relative).substr(kFileUriPrefixLength);
}

std::string ContentPath(const URI& uri, const std::string& location, const std::string& contentFolder) {
  if (contentFolder.empty()) {
    VELMOR_LOG_ERROR(Engine) << "No content folder to resolve the sample location "
                             << logging::EscapeForLog(location);
    return {};
  }
  std::string joined = filesystem::Join({contentFolder, uri.ToFilePath()});
  if (!PathInside(contentFolder, joined)) {
    VELMOR_LOG_ERROR(Engine) << "The sample location " << logging::EscapeForLog(location)
                             << " leaves the content folder";
    return {};
  }
  return joined;
}

}  // namespace

std::string SamplePathToUri(const std::string& path, const std::string& contentFolder,
                            const std::string& projectDirectory) {
  if (path.empty()) return {};
  const std::string generic = filesystem::ToGenericPath(path);
  if (generic.empty()) return {};
  if (path.front() == '.') return EncodedRelativePath(generic);
  if (const auto inContent = PathInside(filesystem::ToGenericPath(contentFolder), generic)) {
    return UriText("content", "/" + inContent->generic_string());
  }
  if (const auto inProject = PathInside(filesystem::ToGenericPath(projectDirectory), generic)) {
    return "./" + EncodedRelativePath(inProject->generic_string());
  }
  return UriText("file", generic);
}

std::string SampleUriToPath(const std::string& location, const std::string& projectDirectory,
                            const std::string& contentFolder) {
  if (location.empty()) return {};
  std::string path;
  if (location.front() == '.') {
    std::string relative = URI::PercentDecode(location);
    if (relative.starts_with("./")) relative.erase(0, 2);
    path = filesystem::Join({projectDirectory, relative});
  } else {
    const URI uri(location);
    if (uri.Scheme() == "file") {
      path = uri.ToFilePath();
    } else if (uri.Scheme() == "content") {
      path = ContentPath(uri, location, contentFolder);
    } else {
      VELMOR_LOG_ERROR(Engine) << "Unrecognized uri scheme" << logging::EscapeForLog(uri.Scheme());
      return {};
    }
  }
  const auto converted = filesystem::ToPath(path);
  return converted ? Normalised(*converted).generic_string() : std::string();
}

}  // namespace velmor::tidewheel
