#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "model/UsageEvents.h"

namespace velmor::analytics::testing {

struct Event {
  std::string category;
  std::string action;
  std::string label;
  std::int64_t value = kNoValue;
  friend bool operator==(const Event&, const Event&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << event.category << "/" << event.action << "/" << event.label << "/" << event.value;
  }
};

// Keeps every event it receives, from any thread.
class RecordingUsageEvents : public UsageEvents {
 public:
  void SendEvent(const std::string& category, const std::string& action, const std::string& label,
                 std::int64_t value) override {
    std::lock_guard lock(mutex_);
    events_.push_back({category, action, label, value});
  }

  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace velmor::analytics::testing
