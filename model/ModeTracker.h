#pragma once

#include <unordered_set>

#include "model/ApplicationMode.h"

namespace velmor::notification {

// Holds the listeners of the application mode; the component that computes the mode derives
// from it and tells them whenever the mode changes. Main thread.
class ModeTracker {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnApplicationModeChanged(ApplicationMode mode) = 0;
  };

  virtual ~ModeTracker() = default;

  // A listener must leave before it is destroyed; it may leave while it is told.
  void AddListener(Listener* listener) { listeners_.insert(listener); }
  void RemoveListener(Listener* listener) { listeners_.erase(listener); }

 protected:
  // Tells every listener of the set as it stood before the first call.
  void TellListeners(ApplicationMode mode);

 private:
  std::unordered_set<Listener*> listeners_;
};

}  // namespace velmor::notification
