#pragma once

#include <memory>
#include <string>

#include "velmor/metadata/MetadataSerializer.h"

namespace velmor::metadata {

// For a file whose own tags may be read but not written: writes go to the sidecar only; reads
// take the sidecar once it exists and the file's own tags until then. Whether the sidecar
// exists is asked anew on every call, so the first write switches later reads to it.
class MetadataSerializerWithReadFallback : public MetadataSerializer {
 public:
  MetadataSerializerWithReadFallback(std::unique_ptr<MetadataSerializer> sidecar,
                                     std::unique_ptr<MetadataSerializer> embedded);

  bool Read(Metadata::Attributes& attributes) override;
  // Without a sidecar yet, the file's readable tags are kept in it under the given changes.
  bool Write(const Metadata::Attributes& attributes) override;
  bool CanCreate() const override;
  bool Exists() const override;
  bool IsReadable() const override;
  bool IsWritable() const override;
  const std::string& GetPath() const override;  // the sidecar's
  std::unique_ptr<MetadataSerializer> Clone() const override;

 private:
  bool SidecarExists() const;

  std::unique_ptr<MetadataSerializer> sidecar_;
  std::unique_ptr<MetadataSerializer> embedded_;
};

}  // namespace velmor::metadata
