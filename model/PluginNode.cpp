#include "model/PluginNode.h"

#include <string>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

PluginNode::PluginNode() : Node("plugin", "Plugin Node", {{"pluginInstance", Cardinality::One}}) {}

void PluginNode::LoadPlugin(const std::string& path, bool windowEnabled, const std::string& state) {
  if (path.empty()) return;
  // The engine takes no new path on an instantiated plug-in: a load always brings a new group.
  if (data::DataGroup* old = GetChild("pluginInstance", 0)) {
    RemoveChild(old, nullptr);
  } else {
    VELMOR_LOG_ERROR(Plugins) << "We always expect to have a child PluginInstance Datagroup in a PluginNode";
  }
  auto instance = std::make_unique<PluginInstance>();
  // The state and the window switch go to the instance groups that declare them.
  if (auto* value = data::GetTypedValue<std::string>(*instance, "State")) value->Set(state, nullptr);
  data::GetTypedValue<std::string>(*instance, "Path")->Set(path, nullptr);
  if (auto* value = data::GetTypedValue<bool>(*instance, "WindowEnabled")) value->Set(windowEnabled, nullptr);
  AddChild(std::move(instance));
}

PluginInstance::PluginInstance()
    : DataGroup("pluginInstance", "Plugin Instance Group", {{"pluginParameters", Cardinality::One}}) {
  DeclareTransientValue(*this, "Path", std::string(), "The path to the plugin");
}

PluginInstance::~PluginInstance() = default;

PluginParameter::PluginParameter()
    : DataGroup("pluginParameter", "A parameter for a plug-in.", data::ALLOW_NO_CHILDREN) {}

PluginParameter::~PluginParameter() = default;

}  // namespace velmor::tidewheel::model
