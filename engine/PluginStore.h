#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::tidewheel {

// The hosted plug-in instances, keyed by the identifier of their plug-in node. Main thread.
class PluginStore {
 public:
  virtual ~PluginStore() = default;
  // The node identifiers of the instances held, in ascending order.
  virtual std::vector<std::int32_t> GetPluginNodeIds() const = 0;
  // The instance's current state in the plug-in library's base64 text; empty when there is no
  // instance for the node.
  virtual std::string GetPluginState(std::int32_t nodeId) const = 0;
};

}  // namespace velmor::tidewheel
