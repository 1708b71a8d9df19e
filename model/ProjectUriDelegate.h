#pragma once

#include "model/ProjectMetadataSerializer.h"
#include "velmor/metadata/UriDelegate.h"

namespace velmor::metadata {

// Hands the metadata store a project serializer for every local project file.
class ProjectUriDelegate : public UriDelegate {
 public:
  ProjectUriDelegate(data::DataResources& resources, tidewheel::migration::UserFileMigrator& migrator);

  bool Accepts(const URI& uri) const override;
  // Project files make their own serializers; the store's provider is not used.
  Metadata CreateMetadata(const URI& uri, MetadataSerializerProvider* provider) const override;
  FileAccessState GetAccessState(const URI& uri) const override;

 private:
  data::DataResources& resources_;
  tidewheel::migration::UserFileMigrator& migrator_;
};

}  // namespace velmor::metadata
