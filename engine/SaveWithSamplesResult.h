#pragma once

#include <cstdint>

namespace velmor::tidewheel {

// The result of saving a project or a deck preset with its samples; the project controller
// reports the text beside each value.
enum class SaveWithSamplesResult : std::int32_t {
  Saved = 0,            // "Success"
  MissingSamples = 1,   // "missing samples": a sample cannot be read and that is not allowed
  FilesystemError = 2,  // "filesystem error": the archive or a sample file failed
  ZipError = 3,         // "zip error": any other failure of the zip library
  DataModelError = 4,   // "data model error": no audio graph, or the writer's DataModelError
  FormatError = 5,      // "format error"
  JsonError = 6,        // "JSON error"
  InternalError = 7,    // "internal error"
};

}  // namespace velmor::tidewheel
