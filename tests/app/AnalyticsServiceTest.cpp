#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "HitParameters.h"
#include "app/AnalyticsService.h"
#include "model/UsageEvents.h"
#include "support/TestFolders.h"

namespace velmor::analytics {
namespace {

using fixture::HitParameters;

constexpr char kTrackingId[] = "XX-1234567-1";

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<AnalyticsService> MakeService() {
    return std::make_shared<AnalyticsService>("Velmor Duvire", "1.7", basePath, "collect.test");
  }

  std::string basePath = (testing::MakeTestFolder("analytics-service") / "analytics").string();
};

TEST_F(AnalyticsServiceTest, ClientIdIsCreatedOnceAndReadAgainLater) {
  std::string first;
  {
    auto service = MakeService();
    first = LoadOrCreateClientId(service->GetDataStore());
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    EXPECT_EQ(LoadOrCreateClientId(service->GetDataStore()), first);
    EXPECT_EQ(service->GetTracker(kTrackingId).GetClientId(), first);
  }
  auto restarted = MakeService();
  EXPECT_EQ(restarted->GetDataStore().GetProperty("clientID"), first);
  EXPECT_EQ(restarted->GetTracker(kTrackingId).GetClientId(), first);
}

TEST_F(AnalyticsServiceTest, FirstTrackerIsTheDefault) {
  auto service = MakeService();
  EXPECT_EQ(service->GetDefaultTracker(), nullptr);
  Tracker& first = service->GetTracker(kTrackingId);
  Tracker& second = service->GetTracker("YY-7654321-2");
  EXPECT_EQ(&service->GetTracker(kTrackingId), &first);
  EXPECT_NE(&second, &first);
  EXPECT_EQ(service->GetDefaultTracker(), &first);
  EXPECT_EQ(first.GetTrackingId(), kTrackingId);
  EXPECT_EQ(first.GetAppName(), "Velmor Duvire");
  EXPECT_EQ(first.GetAppVersion(), "1.7");
}

TEST_F(AnalyticsServiceTest, SendEventGoesThroughTheInstalledServiceOnly) {
  SendEvent("Connection", "Connect", "nobody listens", kNoValue);  // no service: nothing happens

  auto service = MakeService();
  SetUsageEvents(service);
  SendEvent("Connection", "Connect", "no tracker yet", kNoValue);
  EXPECT_EQ(service->GetDataStore().CountHits(), 0);

  service->GetTracker(kTrackingId);
  SetProcessClientId("client-9");
  SendEvent(category::kConnection, "Connect MIDI Device", "Pads", kNoValue);
  SetProcessClientId("");
  SendEvent(category::kSetup, "Changed", "x", 3);

  const std::vector<Hit> hits = service->GetDataStore().FetchHits(0, 10);
  ASSERT_EQ(hits.size(), 2u);
  auto first = HitParameters(hits[0].url);
  EXPECT_EQ(first["ec"], "Connection");
  EXPECT_EQ(first["ea"], "Connect MIDI Device");
  EXPECT_EQ(first["el"], "Pads");
  EXPECT_FALSE(first.contains("ev"));
  EXPECT_EQ(first["cd1"], "client-9");
  EXPECT_FALSE(first["cd5"].empty());
  auto second = HitParameters(hits[1].url);
  EXPECT_FALSE(second.contains("cd1"));
  EXPECT_EQ(second["ev"], "3");

  SetUsageEvents(nullptr);
  SendEvent("Connection", "Connect", "after shut-down", kNoValue);
  EXPECT_EQ(service->GetDataStore().CountHits(), 2);
}

TEST_F(AnalyticsServiceTest, DestroyedServiceLeavesTheExitHitQueued) {
  {
    auto service = MakeService();
    service->GetTracker(kTrackingId);
  }
  auto restarted = MakeService();
  const std::vector<Hit> hits = restarted->GetDataStore().FetchHits(0, 10);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(HitParameters(hits[0].url)["cd"], "exit");
  EXPECT_EQ(HitParameters(hits[0].url)["sc"], "end");
}

}  // namespace
}  // namespace velmor::analytics
