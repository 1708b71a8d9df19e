#pragma once

#include <string>

namespace velmor::data {
class DataResources;
}

namespace velmor::format {

class UserFileSchema;

// The model's deck type ("Drums", "Instrument", "Plugin" or "Sample") of a deck file's text,
// migrated to the current deck version first; it builds no model group. Every failure logs on
// Engine and gives the empty text; it never throws. Stateless: it runs on the caller's thread
// as far as the schema's migrator allows.
std::string ReadDeckChannelType(UserFileSchema& schema, data::DataResources& resources, const std::string& text);

}  // namespace velmor::format
