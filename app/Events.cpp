#include "app/Events.h"

#include "app/AnalyticsService.h"

namespace velmor::analytics {

void SendEvent(const std::string& category, const std::string& action, const std::string& label,
               std::int64_t value) {
  AnalyticsService* service = GetService();
  Tracker* tracker = service != nullptr ? service->GetDefaultTracker() : nullptr;
  if (tracker == nullptr) return;
  Dimensions dimensions;
  if (std::string clientId = GetProcessClientId(); !clientId.empty()) dimensions[1] = std::move(clientId);
  dimensions[5] = std::to_string(NowMilliseconds());
  tracker->SendEvent(category, action, label, value, dimensions, {});
}

}  // namespace velmor::analytics
