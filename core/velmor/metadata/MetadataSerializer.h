#pragma once

#include <memory>
#include <string>

#include "velmor/metadata/Metadata.h"

namespace velmor::metadata {

// Reads and writes the attributes of one file. Never throws for a missing, unreadable or
// malformed file: Read and Write return false and the queries false.
class MetadataSerializer {
 public:
  virtual ~MetadataSerializer() = default;

  // Sets in `attributes` what the file holds; false when it cannot be read or parsed.
  virtual bool Read(Metadata::Attributes& attributes) = 0;
  // Stores the attributes that are set into the file; false on any failure.
  virtual bool Write(const Metadata::Attributes& attributes) = 0;
  // Whether Write may create the file when it does not exist.
  virtual bool CanCreate() const = 0;
  virtual bool Exists() const = 0;
  virtual bool IsReadable() const = 0;
  // The file can be written, or it can be created.
  virtual bool IsWritable() const = 0;
  // The UTF-8 path of the file read and written.
  virtual const std::string& GetPath() const = 0;
  // A new serializer of the same kind on the same path(s).
  virtual std::unique_ptr<MetadataSerializer> Clone() const = 0;
};

}  // namespace velmor::metadata
