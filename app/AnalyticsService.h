#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/DataStoreSqlite.h"
#include "app/Dispatcher.h"
#include "app/TrackerImpl.h"
#include "model/UsageEvents.h"

namespace velmor::analytics {

// The root of the analytics client: the on-disk queue, the dispatcher that empties it and
// one tracker per tracking id. Start-up makes it, shared, and installs it as the program's
// receiver of usage events (SetUsageEvents); shut-down uninstalls it and lets its reference go.
// A send under way at that moment keeps it alive, so its last owner may be that sending thread.
class AnalyticsService final : public UsageEvents {
 public:
  // The queue is the file `basePath` + ".gai". `collectionHost` is the host that receives the
  // hits (a setting); the factory is handed to the dispatcher.
  AnalyticsService(std::string appName, std::string appVersion, const std::string& basePath,
                   std::string collectionHost, Dispatcher::TransportFactory makeTransport = {});
  // Trackers go first (their exit hits still reach the queue), then the dispatcher, then the store.
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // The tracker of `trackingId` (a setting), made on first use; the first one made becomes
  // the default tracker.
  Tracker& GetTracker(const std::string& trackingId);
  // Null until a tracker exists.
  Tracker* GetDefaultTracker() const { return defaultTracker_; }
  Dispatcher& GetDispatcher() { return *dispatcher_; }
  DataStore& GetDataStore() { return *dataStore_; }

  // Hands the event to the default tracker with the process's client id (custom dimension 1,
  // once known) and the time (dimension 5). Nothing happens before a tracker exists; storage
  // failures are not reported. Any thread.
  void SendEvent(const std::string& category, const std::string& action, const std::string& label,
                 std::int64_t value) override;

 private:
  std::string appName_;
  std::string appVersion_;
  // Declared in the order of their making, so they are destroyed in reverse.
  std::unique_ptr<DataStoreSqlite> dataStore_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::mutex trackersMutex_;
  std::map<std::string, std::unique_ptr<TrackerImpl>> trackers_;
  std::atomic<Tracker*> defaultTracker_{nullptr};
};

// The client id kept in the store's "clientID" property, made and stored on first use.
std::string LoadOrCreateClientId(DataStore& store);

// The client id that every event carries as custom dimension 1; empty until start-up sets it.
void SetProcessClientId(const std::string& clientId);
std::string GetProcessClientId();

}  // namespace velmor::analytics
