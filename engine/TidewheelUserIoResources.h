#pragma once

#include <string>

#include "velmor/control/UserIoResources.h"

namespace velmor::data {
class DataResources;
}

namespace velmor::tidewheel::engine {

// The application's resource files for the control-surface code: every request is a read of
// the provider, which reports a missing resource in its own way. Holds nothing but the
// provider, which must outlive it; any thread the provider allows.
class TidewheelUserIoResources final : public control::UserIoResources {
 public:
  explicit TidewheelUserIoResources(data::DataResources& resources) : resources_(resources) {}

  // The resource "ACI.xml".
  std::string ReadMessageDefinitions() override;
  std::string ReadMapping(const std::string& name) override;
  std::string ReadDescriptor(const std::string& name) override;

 private:
  data::DataResources& resources_;
};

}  // namespace velmor::tidewheel::engine
