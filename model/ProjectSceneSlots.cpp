#include "model/ProjectSceneSlots.h"

#include <memory>

#include "model/Navigation.h"
#include "model/Project.h"
#include "model/Scene.h"
#include "velmor/data/DataValue.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

Scene* AddScene(Project& project, int slotNumber, const std::string& name, const data::CallerID* caller) {
  for (const Scene* scene : project.Scenes()) {
    if (scene->SlotNumber().Get() == slotNumber) {
      VELMOR_LOG_ERROR(Data) << "A scene with the specified slot number already exists.";
      return nullptr;
    }
  }
  auto scene = std::make_unique<Scene>();
  scene->SlotNumber().Set(slotNumber, caller);
  scene->Name().Set(name, caller);
  return AppendChild(project, std::move(scene));
}

}  // namespace velmor::tidewheel::model
