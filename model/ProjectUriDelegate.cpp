#include "model/ProjectUriDelegate.h"

#include <memory>

#include "velmor/URI.h"
#include "velmor/metadata/FileType.h"

namespace velmor::metadata {

ProjectUriDelegate::ProjectUriDelegate(data::DataResources& resources,
                                       tidewheel::migration::UserFileMigrator& migrator)
    : resources_(resources), migrator_(migrator) {}

bool ProjectUriDelegate::Accepts(const URI& uri) const { return IsProjectFileUri(uri); }

Metadata ProjectUriDelegate::CreateMetadata(const URI& uri, MetadataSerializerProvider*) const {
  std::string path = uri.ToFilePath();
  const FileType type = FileTypeFromPath(path);
  return Metadata(std::make_unique<ProjectMetadataSerializer>(std::move(path), resources_, migrator_), uri, type);
}

FileAccessState ProjectUriDelegate::GetAccessState(const URI& uri) const { return GetFileAccessState(uri); }

}  // namespace velmor::metadata
