#pragma once

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::format {

class UserFileSchema;

// The table of an instrument file, relative to the instrument deck: "name" and "samples" are
// required; "metadata", "background_image", "foreground_image" and each sample record are
// callback keys of those names; "samples" is an open array (count key "sample_count") without
// index variable. Reach it through UserFileSchema::InstrumentTable.
UserFileSchemaEntry BuildInstrumentTable(UserFileSchema& schema);

}  // namespace velmor::format
