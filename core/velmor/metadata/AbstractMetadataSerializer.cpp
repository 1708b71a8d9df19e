#include "velmor/metadata/AbstractMetadataSerializer.h"

#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/SystemFunctions.h"

namespace velmor::metadata {

AbstractMetadataSerializer::AbstractMetadataSerializer(std::string path) : path_(std::move(path)) {}

bool AbstractMetadataSerializer::CanCreate() const { return false; }

bool AbstractMetadataSerializer::Exists() const { return filesystem::Exists(path_); }

bool AbstractMetadataSerializer::IsReadable() const { return filesystem::IsReadable(path_); }

bool AbstractMetadataSerializer::IsWritable() const {
  return filesystem::IsWritable(path_) || (!filesystem::Exists(path_) && CanCreate());
}

const std::string& AbstractMetadataSerializer::GetPath() const { return path_; }

}  // namespace velmor::metadata
