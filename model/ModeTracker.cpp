#include "model/ModeTracker.h"

#include <vector>

namespace velmor::notification {

void ModeTracker::TellListeners(ApplicationMode mode) {
  const std::vector<Listener*> listeners(listeners_.begin(), listeners_.end());
  for (Listener* listener : listeners) listener->OnApplicationModeChanged(mode);
}

}  // namespace velmor::notification
