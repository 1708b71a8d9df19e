#pragma once

#include <functional>
#include <map>
#include <string>

#include "velmor/metadata/Metadata.h"

namespace velmor::metadata {

using TextAttributeField = Attribute<std::string> Metadata::Attributes::*;

// The twelve descriptive text attributes by their names ("album", ..., "year"), for callers
// that copy them to and from named values.
extern const std::map<std::string, TextAttributeField, std::less<>> kTextAttributeFields;

}  // namespace velmor::metadata
