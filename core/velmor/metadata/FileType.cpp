#include "velmor/metadata/FileType.h"

#include <functional>
#include <map>

#include "velmor/URI.h"
#include "velmor/filesystem/Paths.h"

namespace velmor::metadata {

constexpr std::array<FileTypeExtensions, 25> kFileTypeExtensions{{
    {FileType::Aiff, {"aiff", "aif", "aifc"}},
    {FileType::Flac, {"flac"}},
    {FileType::Ogg, {"ogg"}},
    {FileType::M4a, {"m4a"}},
    {FileType::Mp3, {"mp3"}},
    {FileType::Mp4, {"mp4"}},
    {FileType::Wav, {"wav"}},
    {FileType::Aac, {"aac"}},
    {FileType::ThreeGp, {"3gp"}},
    {FileType::Avi, {"avi"}},
    {FileType::Dv, {"dv"}},
    {FileType::Flv, {"flv"}},
    {FileType::M4v, {"m4v"}},
    {FileType::Mov, {"mov"}},
    {FileType::Mpeg, {"mpeg", "mpg"}},
    {FileType::Qtz, {"qtz"}},
    {FileType::Swf, {"swf"}},
    {FileType::Swav, {"swav"}},
    {FileType::Xml, {"xml"}},
    {FileType::Midi, {"mid", "midi"}},
    {FileType::Project, {"zod"}},
    {FileType::Deck, {"velmor-deck"}},
    {FileType::Instrument, {"velmor-instrument"}},
    {FileType::Pack, {"velmor-pack"}},
    {FileType::Effect, {"velmor-effect"}},
}};

namespace {

// Built on first use, so callers during static initialisation of other files are served too.
const std::map<std::string_view, FileType, std::less<>>& ExtensionToFileType() {
  static const auto map = [] {
    std::map<std::string_view, FileType, std::less<>> result;
    for (const auto& row : kFileTypeExtensions) {
      for (const auto extension : row.extensions) {
        if (!extension.empty()) result.emplace(extension, row.type);
      }
    }
    return result;
  }();
  return map;
}

}  // namespace

FileType FileTypeFromExtension(std::string_view extension) {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  std::string lowered(extension);
  URI::ToLowerInPlace(lowered);
  const auto& map = ExtensionToFileType();
  const auto found = map.find(lowered);
  return found == map.end() ? FileType::Unsupported : found->second;
}

FileType FileTypeFromPath(std::string_view path) { return FileTypeFromExtension(filesystem::GetExtension(path)); }

std::string FileTypeToExtension(FileType type) {
  for (const auto& row : kFileTypeExtensions) {
    if (row.type == type) return std::string(row.extensions.front());
  }
  return {};
}

bool IsProjectFileUri(const URI& uri) {
  return uri.IsFile() && FileTypeFromPath(uri.ToFilePath()) == FileType::Project;
}

}  // namespace velmor::metadata
