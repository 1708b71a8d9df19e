#pragma once

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::format {

class UserFileSchema;

// The table of a channel strip record, relative to the channel strip: the two effect lists
// (open arrays of "pre_gain_effect" and "post_fader_effect" callbacks binding "effect_index",
// counted by "pre_gain_effect_slot_count" and "post_fader_effect_slot_count"), the strip's
// node values and the "mute" and "solo" callbacks. Every member has a default. Reach it
// through UserFileSchema::ChannelStripTable.
UserFileSchemaEntry BuildChannelStripTable(UserFileSchema& schema);

// The table of an effect slot record, relative to the effect slot. "effect", "value" and
// "state" are placeholders: the reader reads them before it applies the table. Reach it
// through UserFileSchema::EffectSlotTable.
UserFileSchemaEntry BuildEffectSlotTable(UserFileSchema& schema);

}  // namespace velmor::format
