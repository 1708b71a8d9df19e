#include "engine/TidewheelUserIoResources.h"

#include "velmor/data/DataResources.h"

namespace velmor::tidewheel::engine {

std::string TidewheelUserIoResources::ReadMessageDefinitions() { return resources_.ReadResource("ACI.xml"); }

std::string TidewheelUserIoResources::ReadMapping(const std::string& name) { return resources_.ReadResource(name); }

std::string TidewheelUserIoResources::ReadDescriptor(const std::string& name) {
  return resources_.ReadResource(name);
}

}  // namespace velmor::tidewheel::engine
