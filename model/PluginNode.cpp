#include "model/PluginNode.h"

#include <cstdint>
#include <memory>

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

PluginNode::PluginNode() : Node("plugin", "Plugin Node", {{"pluginInstance", Cardinality::One}}) {
  AddCommand("LoadPlugin", "Loads a plugin into this deck", "id-command-plugin-load", &PluginNode::HandleLoadPlugin);
  AddCommand("RemovePlugin", "Removes the plugin from this deck", "id-command-plugin-remove",
             &PluginNode::HandleRemovePlugin);
}

PluginNode::~PluginNode() = default;

PluginInstance* PluginNode::GetPluginInstance() const {
  return GetTypedChild<PluginInstance>("pluginInstance", 0);
}

void PluginNode::LoadPlugin(const std::string& path, bool windowEnabled, const std::string& state) {
  if (path.empty()) return;
  auto instance = std::make_unique<PluginInstance>();
  const data::CallerID nobody;
  instance->State().Set(state, &nobody);
  instance->Path().Set(path, &nobody);
  instance->WindowEnabled().Set(windowEnabled, &nobody);
  ReplaceInstance(std::move(instance), nullptr);
}

void PluginNode::ReplaceInstance(std::unique_ptr<PluginInstance> instance, const data::CallerID* caller) {
  const auto alive = GetLifetime();
  if (data::DataGroup* old = GetChild("pluginInstance", 0)) {
    RemoveChild(old, caller);
    if (alive.expired()) return;
  } else {
    VELMOR_LOG_ERROR(Plugins) << "We always expect to have a child PluginInstance Datagroup in a PluginNode";
  }
  AddChildFromCaller(std::move(instance), caller);
}

data::CommandResponse PluginNode::HandleLoadPlugin(const data::DataCommand& command, const data::CallerID&) {
  const auto path = TextParameter(command, "plugin_path");
  if (!path) return data::CommandResponse::InvalidCommand("'plugin_path' parameter not supplied");
  LoadPlugin(*path, true, TextParameter(command, "plugin_state").value_or(std::string()));
  return data::CommandResponse{};
}

data::CommandResponse PluginNode::HandleRemovePlugin(const data::DataCommand&, const data::CallerID&) {
  ReplaceInstance(std::make_unique<PluginInstance>(), nullptr);
  return data::CommandResponse{};
}

PluginInstance::PluginInstance()
    : DataGroup("pluginInstance", "Plugin Instance Group", {{"pluginParameters", Cardinality::One}}) {
  DeclareTransientValue(*this, "InstanceAvailable", false,
                        "Whether or not the associated audio plugin instance has been created");
  DeclareTransientValue(*this, "FailedToLoad", false,
                        "Whether the plugin failed to load. Will never be true if InstanceAvailable is true.");
  DeclareTransientValue(*this, "Name", std::string(), "The name of the plugin");
  path_ = DeclareTransientValue(*this, "Path", std::string(), "The path to the plugin");
  state_ = DeclareTransientValue(*this, "State", std::string(), "The last captured state of the plugin");
  DeclareTransientValue(*this, "CurrentPresetName", std::string(),
                        "The current preset program (if any) of the plugin");
  windowEnabled_ = DeclareTransientValue(*this, "WindowEnabled", false,
                                         "Indicates if the plugin window is enabled (but could be hidden)");
  DeclareTransientValue(*this, "WindowPositionX", std::int32_t{15},
                        "The X position of the plugin window when it was last captured");
  DeclareTransientValue(*this, "WindowPositionY", std::int32_t{50},
                        "The Y position of the plugin window when it was last captured");
  DeclareTransientValue(*this, "Latency", 0u,
                        "The amount of samples before the output signal is impacted by an input sample");
}

PluginInstance::~PluginInstance() = default;

PluginParameters::PluginParameters()
    : DataGroup("pluginParameters", "The parameter list of a plug-in.", {{"pluginParameter", Cardinality::Many}}) {
  DeclareTransientValue(*this, "NumberOfParameters", std::int32_t{0}, "Expected number of parameters in the list.");
}

PluginParameters::~PluginParameters() = default;

PluginParameter::PluginParameter()
    : DataGroup("pluginParameter", "A parameter for a plug-in.", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "Index", std::int32_t{-1},
                        "The index of this parameter in its parent plug-in's parameter list.");
  DeclareUndoableValue(*this, "Value", 0.0, "Value of this parameter.");
  DeclareTransientValue(*this, "Name", std::string(), "Display name of this parameter.");
}

PluginParameter::~PluginParameter() = default;

}  // namespace velmor::tidewheel::model
