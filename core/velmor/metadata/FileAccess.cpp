#include "velmor/metadata/FileAccess.h"

#include "velmor/URI.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/SystemFunctions.h"

namespace velmor::metadata {

FileAccessState GetFileAccessState(const URI& uri) {
  const std::string path = uri.ToFilePath();
  if (!filesystem::IsRegularFile(path)) return FileAccessState::NotARegularFile;
  const bool readable = filesystem::IsReadable(path);
  const bool writable = filesystem::IsWritable(path);
  if (readable) return writable ? FileAccessState::ReadableAndWritable : FileAccessState::ReadableOnly;
  return writable ? FileAccessState::WritableOnly : FileAccessState::Neither;
}

}  // namespace velmor::metadata
