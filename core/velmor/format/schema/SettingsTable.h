#pragma once

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::format {

class UserFileSchema;

// The table of "settings.json", relative to the settings group: 46 members from "version" (a
// placeholder) to "play_in_key_pad_layout". The asset-list columns' attributes are the callback
// key "asset_list_view_column_attribute"; the open arrays' count keys are
// "asset_list_view_column_count", "onboarding_user_count" and "onboarding_sequence_count".
// Reach it through UserFileSchema::SettingsTable.
UserFileSchemaEntry BuildSettingsTable(UserFileSchema& schema);

}  // namespace velmor::format
