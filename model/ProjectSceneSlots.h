#pragma once

#include <string>

#include "velmor/data/CallerID.h"

namespace velmor::tidewheel::model {

class Project;
class Scene;

// A new scene with the slot number and name, appended to the project's "scene" children. Null,
// after the ERROR "A scene with the specified slot number already exists." on Data, when a scene
// holds that slot number already. Main thread.
Scene* AddScene(Project& project, int slotNumber, const std::string& name, const data::CallerID* caller);

}  // namespace velmor::tidewheel::model
