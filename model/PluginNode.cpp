#include "model/PluginNode.h"

#include <string>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

PluginNode::PluginNode() : Node("plugin", "Plugin Node", {{"pluginInstance", Cardinality::One}}) {}

PluginInstance::PluginInstance()
    : DataGroup("pluginInstance", "Plugin Instance Group", {{"pluginParameters", Cardinality::One}}) {
  DeclareTransientValue(*this, "Path", std::string(), "The path to the plugin");
}

PluginInstance::~PluginInstance() = default;

PluginParameter::PluginParameter()
    : DataGroup("pluginParameter", "A parameter for a plug-in.", data::ALLOW_NO_CHILDREN) {}

PluginParameter::~PluginParameter() = default;

}  // namespace velmor::tidewheel::model
