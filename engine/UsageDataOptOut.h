#pragma once

namespace velmor::tidewheel::engine {

// The usage-analytics opt-out as the settings controller switches it: the analytics
// dispatcher's dry run, in which every hit is dropped and reported as handled. The
// application implements it over its analytics service; it does nothing while no service
// runs. Main thread.
class UsageDataOptOut {
 public:
  virtual ~UsageDataOptOut() = default;
  virtual void SetDryRun(bool dryRun) = 0;
};

}  // namespace velmor::tidewheel::engine
