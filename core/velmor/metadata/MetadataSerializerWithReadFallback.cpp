#include "velmor/metadata/MetadataSerializerWithReadFallback.h"

#include "velmor/filesystem/Files.h"

namespace velmor::metadata {

MetadataSerializerWithReadFallback::MetadataSerializerWithReadFallback(std::unique_ptr<MetadataSerializer> sidecar,
                                                                       std::unique_ptr<MetadataSerializer> embedded)
    : sidecar_(std::move(sidecar)), embedded_(std::move(embedded)) {}

bool MetadataSerializerWithReadFallback::Read(Metadata::Attributes& attributes) {
  return SidecarExists() ? sidecar_->Read(attributes) : embedded_->Read(attributes);
}

bool MetadataSerializerWithReadFallback::Write(const Metadata::Attributes& attributes) {
  if (SidecarExists()) return sidecar_->Write(attributes);
  Metadata::Attributes combined;
  if (!embedded_->Read(combined)) return sidecar_->Write(attributes);
  combined.Overlay(attributes);
  return sidecar_->Write(combined);
}

bool MetadataSerializerWithReadFallback::CanCreate() const { return sidecar_->CanCreate(); }

bool MetadataSerializerWithReadFallback::Exists() const {
  return SidecarExists() || filesystem::Exists(embedded_->GetPath());
}

bool MetadataSerializerWithReadFallback::IsReadable() const {
  return sidecar_->IsReadable() || embedded_->IsReadable();
}

bool MetadataSerializerWithReadFallback::IsWritable() const { return sidecar_->IsWritable(); }

const std::string& MetadataSerializerWithReadFallback::GetPath() const { return sidecar_->GetPath(); }

std::unique_ptr<MetadataSerializer> MetadataSerializerWithReadFallback::Clone() const {
  std::unique_ptr<MetadataSerializer> embedded = embedded_->Clone();
  std::unique_ptr<MetadataSerializer> sidecar = sidecar_->Clone();
  return std::make_unique<MetadataSerializerWithReadFallback>(std::move(sidecar), std::move(embedded));
}

bool MetadataSerializerWithReadFallback::SidecarExists() const {
  return filesystem::IsRegularFile(sidecar_->GetPath());
}

}  // namespace velmor::metadata
