#pragma once

#include <memory>
#include <string>

#include "velmor/metadata/AbstractMetadataSerializer.h"

namespace velmor::data {
class DataResources;
}
namespace velmor::tidewheel::migration {
class UserFileMigrator;
}

namespace velmor::metadata {

// The metadata of a project file: reads its tempo, key and descriptive texts, and writes the
// descriptive texts back. The file is a versioned user file; it is read through the user-file
// loader so that any version the program can migrate is understood.
class ProjectMetadataSerializer : public AbstractMetadataSerializer {
 public:
  ProjectMetadataSerializer(std::string path, data::DataResources& resources,
                            tidewheel::migration::UserFileMigrator& migrator);

  bool Read(Metadata::Attributes& attributes) override;
  // Changes only the file's "metadata" member; the file keeps its version and every other
  // member. A file the program cannot load (newer, damaged, not migratable) is left alone.
  bool Write(const Metadata::Attributes& attributes) override;
  std::unique_ptr<MetadataSerializer> Clone() const override;

 private:
  data::DataResources& resources_;
  tidewheel::migration::UserFileMigrator& migrator_;
};

}  // namespace velmor::metadata
