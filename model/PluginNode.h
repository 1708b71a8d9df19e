#pragma once

#include <string>

#include "model/AudioNode.h"

namespace velmor::tidewheel::model {

// Plays a hosted plug-in: its one "pluginInstance" child tells the engine which plug-in to
// instantiate.
class PluginNode : public audio::model::Node {
 public:
  PluginNode();

  // Replaces the instance group by a new one for the plug-in at path, with its saved state and
  // whether its window opens; nothing for an empty path. The engine instantiates it.
  void LoadPlugin(const std::string& path, bool windowEnabled, const std::string& state);
};

// The plug-in instance of a plug-in node; the engine reports back through it.
class PluginInstance : public data::DataGroup {
 public:
  PluginInstance();
  ~PluginInstance() override;
};

// One parameter of a plug-in, whose values can be automated.
class PluginParameter : public data::DataGroup {
 public:
  PluginParameter();
  ~PluginParameter() override;
};

}  // namespace velmor::tidewheel::model
