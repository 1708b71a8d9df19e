#pragma once

#include "velmor/metadata/FileAccess.h"
#include "velmor/metadata/Metadata.h"

namespace velmor::metadata {

class MetadataSerializerProvider;

// A kind of URI the metadata store understands; the store asks its delegates in turn for the
// first that accepts a URI.
class UriDelegate {
 public:
  virtual ~UriDelegate() = default;

  virtual bool Accepts(const URI& uri) const = 0;
  // A record for the URI with the serializer and file type the delegate chooses. `provider` is
  // the store's serializer provider, for delegates that take their serializers from it;
  // delegates that make their own serializers ignore it.
  virtual Metadata CreateMetadata(const URI& uri, MetadataSerializerProvider* provider) const = 0;
  virtual FileAccessState GetAccessState(const URI& uri) const = 0;
};

}  // namespace velmor::metadata
