#include "model/UsageEvents.h"

#include <mutex>
#include <utility>

namespace velmor::analytics {
namespace {

std::mutex gReceiverMutex;
std::shared_ptr<UsageEvents> gReceiver;

std::shared_ptr<UsageEvents> InstalledReceiver() {
  std::lock_guard lock(gReceiverMutex);
  return gReceiver;
}

}  // namespace

void SetUsageEvents(std::shared_ptr<UsageEvents> receiver) {
  {
    std::lock_guard lock(gReceiverMutex);
    gReceiver.swap(receiver);
  }
  // The previous receiver may go here, outside the lock: its destructor may take time or send.
}

void SendEvent(const std::string& category, const std::string& action, const std::string& label,
               std::int64_t value) {
  // Called outside the lock, so a receiver may install another or send again.
  if (const std::shared_ptr<UsageEvents> receiver = InstalledReceiver()) {
    receiver->SendEvent(category, action, label, value);
  }
}

}  // namespace velmor::analytics
