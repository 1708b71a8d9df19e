#pragma once

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::format {

class UserFileSchema;

// The table of a project file's top level, relative to the project: its 19 members in the order
// they are read and written, with the "arrangement", "mixer", "scene_player" and "view"
// objects. The deck channels, audio decks, scenes, tracks and the values that need a lookup are
// callback keys of the project reader. Reach it through UserFileSchema::ProjectTable.
UserFileSchemaEntry BuildProjectTable(UserFileSchema& schema);

// The table of a scene record, relative to the scene: "name" and "deck_sequences" (an open
// array of "pattern" callbacks binding "deck_view_index") are required. Reach it through
// UserFileSchema::SceneTable.
UserFileSchemaEntry BuildSceneTable(UserFileSchema& schema);

}  // namespace velmor::format
