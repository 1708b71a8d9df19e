#pragma once

#include <memory>
#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

class PluginInstance;

// Plays a hosted plug-in: its one "pluginInstance" child tells the engine which plug-in to
// instantiate, with which saved state. A load or a removal replaces the whole instance group,
// since the engine instantiates a plug-in only for a new group. Main thread only.
class PluginNode : public audio::model::Node {
 public:
  PluginNode();
  ~PluginNode() override;

  // Replaces the instance group by a new one for the plug-in at the path with the state and
  // window flag; nothing for an empty path.
  void LoadPlugin(const std::string& path, bool windowEnabled, const std::string& state);
  // The "pluginInstance" child, or null.
  PluginInstance* GetPluginInstance() const;

 private:
  // Puts the new instance group in place of the present one.
  void ReplaceInstance(std::unique_ptr<PluginInstance> instance, const data::CallerID* caller);

  data::CommandResponse HandleLoadPlugin(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemovePlugin(const data::DataCommand& command, const data::CallerID& caller);
};

// The plug-in instance of a plug-in node; the engine reports back through it. Every value is
// transient and changes without undo.
class PluginInstance : public data::DataGroup {
 public:
  PluginInstance();
  ~PluginInstance() override;

  data::DataValue<std::string>& Path() const { return *path_; }
  data::DataValue<std::string>& State() const { return *state_; }
  data::DataValue<bool>& WindowEnabled() const { return *windowEnabled_; }

 private:
  data::DataValue<std::string>* path_;
  data::DataValue<std::string>* state_;
  data::DataValue<bool>* windowEnabled_;
};

// The parameter list of a plug-in instance, filled by the engine.
class PluginParameters : public data::DataGroup {
 public:
  PluginParameters();
  ~PluginParameters() override;
};

// One parameter of a plug-in, whose value can be automated.
class PluginParameter : public data::DataGroup {
 public:
  PluginParameter();
  ~PluginParameter() override;
};

}  // namespace velmor::tidewheel::model
