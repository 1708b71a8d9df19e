#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {
class URI;
}

namespace velmor::metadata {

// File kinds by extension; the numbers are part of the interface.
enum class FileType : std::int32_t {
  Aiff = 0,
  Flac = 1,
  Ogg = 2,
  M4a = 3,
  Mp3 = 4,
  Mp4 = 5,
  Wav = 6,
  Aac = 7,
  ThreeGp = 8,
  Avi = 9,
  Dv = 10,
  Flv = 11,
  M4v = 12,
  Mov = 13,
  Mpeg = 14,
  Qtz = 15,
  Swf = 16,
  Swav = 17,
  Xml = 18,
  Midi = 19,
  Project = 20,
  Deck = 21,
  Instrument = 22,
  Pack = 23,
  Effect = 24,
  UnlistedAudio = 25,  // no extension yields it
  Unsupported = 26,
};

// One row of the classification table: lower-case extensions without the dot, the canonical
// one first, unused places empty.
struct FileTypeExtensions {
  FileType type;
  std::array<std::string_view, 3> extensions;
};

// The types 0 to 24 in order.
extern const std::array<FileTypeExtensions, 25> kFileTypeExtensions;

// A leading "." is dropped and ASCII letters are lower-cased; unknown and empty give Unsupported.
FileType FileTypeFromExtension(std::string_view extension);
// By the extension of the path's file name.
FileType FileTypeFromPath(std::string_view path);
// The canonical extension without the dot; empty for types without one.
std::string FileTypeToExtension(FileType type);
// A local "file" URI whose path has the project extension.
bool IsProjectFileUri(const URI& uri);

}  // namespace velmor::metadata
