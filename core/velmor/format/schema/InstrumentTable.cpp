#include "velmor/format/schema/InstrumentTable.h"

#include "velmor/format/SchemaEntries.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {

UserFileSchemaEntry BuildInstrumentTable(UserFileSchema& schema) {
  return ObjectEntry(PlaceholderNode("version"), schema.DefaultedNode("metadata", CallbackEntry("metadata"), "{}"),
                     RequiredNode("name", ValueEntry("string", "InstrumentName")),
                     schema.DefaultedNode("background_image", CallbackEntry("background_image"), R"("")"),
                     schema.DefaultedNode("foreground_image", CallbackEntry("foreground_image"), R"("")"),
                     schema.DefaultedNode("minimum_attack", ValueEntry("double", "MinimumAttack"), "0.0"),
                     schema.DefaultedNode("minimum_release", ValueEntry("double", "MinimumRelease"), "0.0"),
                     schema.DefaultedNode("gain_compensation", ValueEntry("double", "GainCompensation"), "-10.0"),
                     RequiredNode("samples", OpenArrayEntry("sample_count", "", CallbackEntry("sample"))));
}

}  // namespace velmor::format
