#pragma once

#include <string>

namespace velmor::control {

// The application's resource files as the control-surface code reads them: controller message
// definitions, mappings and descriptors. Any thread the control code loads on.
class UserIoResources {
 public:
  virtual ~UserIoResources() = default;
  // The controller message definitions; empty when they cannot be read.
  virtual std::string ReadMessageDefinitions() = 0;
  // A controller mapping by resource name; empty when it cannot be read.
  virtual std::string ReadMapping(const std::string& name) = 0;
  // A controller descriptor by resource name; empty when it cannot be read.
  virtual std::string ReadDescriptor(const std::string& name) = 0;
};

}  // namespace velmor::control
