#pragma once

#include <string>

#include "velmor/metadata/MetadataSerializer.h"

namespace velmor::metadata {

// Base of the serializers of one file path: answers the file queries on that path.
class AbstractMetadataSerializer : public MetadataSerializer {
 public:
  bool CanCreate() const override;  // false
  bool Exists() const override;
  bool IsReadable() const override;
  // Writable, or missing and creatable.
  bool IsWritable() const override;
  const std::string& GetPath() const override;

 protected:
  explicit AbstractMetadataSerializer(std::string path);

 private:
  std::string path_;
};

}  // namespace velmor::metadata
