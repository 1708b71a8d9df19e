#pragma once

namespace velmor::data {
class DataTypeRegistry;
}

namespace velmor::format {

// Registers the 19 enumeration formats of the user files, from "glide_mode" to
// "scene_track_selection_channel", in that order; names already registered keep their first
// converters. For the schema's constructor, on the thread that builds it.
void RegisterEnumFormats(data::DataTypeRegistry& registry);

}  // namespace velmor::format
