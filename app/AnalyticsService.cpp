#include "app/AnalyticsService.h"

#include <utility>

#include "app/SystemInfo.h"

namespace velmor::analytics {
namespace {

constexpr double kDispatchPeriodSeconds = 120.0;
constexpr char kClientIdKey[] = "clientID";

std::mutex gClientIdMutex;
std::string gClientId;

}  // namespace

AnalyticsService::AnalyticsService(std::string appName, std::string appVersion, const std::string& basePath,
                                   std::string collectionHost, Dispatcher::TransportFactory makeTransport)
    : appName_(std::move(appName)),
      appVersion_(std::move(appVersion)),
      dataStore_(std::make_unique<DataStoreSqlite>(basePath + ".gai")) {
  // A store that does not open is retried with every hit.
  dataStore_->Open();
  dispatcher_ = std::make_unique<Dispatcher>(*dataStore_, kDispatchPeriodSeconds, std::move(collectionHost),
                                             std::move(makeTransport));
}

AnalyticsService::~AnalyticsService() {
  defaultTracker_ = nullptr;
  trackers_.clear();
}

Tracker& AnalyticsService::GetTracker(const std::string& trackingId) {
  std::lock_guard lock(trackersMutex_);
  auto found = trackers_.find(trackingId);
  if (found == trackers_.end()) {
    auto tracker = std::make_unique<TrackerImpl>(*dispatcher_, LoadOrCreateClientId(*dataStore_), trackingId,
                                                 appName_, appVersion_);
    found = trackers_.emplace(trackingId, std::move(tracker)).first;
    if (defaultTracker_ == nullptr) defaultTracker_ = found->second.get();
  }
  return *found->second;
}

void AnalyticsService::SendEvent(const std::string& category, const std::string& action, const std::string& label,
                                 std::int64_t value) {
  Tracker* tracker = defaultTracker_;
  if (tracker == nullptr) return;
  Dimensions dimensions;
  if (std::string clientId = GetProcessClientId(); !clientId.empty()) dimensions[1] = std::move(clientId);
  dimensions[5] = std::to_string(NowMilliseconds());
  tracker->SendEvent(category, action, label, value, dimensions, {});
}

std::string LoadOrCreateClientId(DataStore& store) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string clientId = store.GetProperty(kClientIdKey);
  if (clientId.empty()) {
    clientId = NewUuid();
    store.SetProperty(kClientIdKey, clientId);
  }
  return clientId;
}

void SetProcessClientId(const std::string& clientId) {
  std::lock_guard lock(gClientIdMutex);
  gClientId = clientId;
}

std::string GetProcessClientId() {
  std::lock_guard lock(gClientIdMutex);
  return gClientId;
}

}  // namespace velmor::analytics
