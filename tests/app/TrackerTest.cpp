#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HitParameters.h"
#include "app/TrackerImpl.h"

namespace velmor::analytics {
namespace {

using fixture::HitParameters;
using Fields = std::map<std::string, std::string>;

class RecordingStore final : public HitStore {
 public:
  bool PutHit(const Hit& hit) override {
    hits.push_back(hit);
    return accept;
  }
  Fields Last() const { return hits.empty() ? Fields() : HitParameters(hits.back().url); }

  std::vector<Hit> hits;
  bool accept = true;
};

class TrackerTest : public ::testing::Test {
 protected:
  RecordingStore store;
  std::unique_ptr<TrackerImpl> tracker =
      std::make_unique<TrackerImpl>(store, "client-1", "XX-1234567-1", "Velmor Duvire", "1.0");

  bool Event(const std::string& label = "label", std::int64_t value = -1) {
    return tracker->SendEvent("Connection", "Connect", label, value, {}, {});
  }
};

TEST_F(TrackerTest, OnlyTheFirstHitStartsTheSession) {
  ASSERT_TRUE(Event());
  Fields first = store.Last();
  EXPECT_EQ(first["sc"], "start");
  EXPECT_EQ(first["t"], "event");
  EXPECT_EQ(first["cid"], "client-1");
  EXPECT_EQ(first["tid"], "XX-1234567-1");
  EXPECT_EQ(first["an"], "Velmor Duvire");
  EXPECT_EQ(first["av"], "1.0");
  EXPECT_EQ(first["v"], "1");
  EXPECT_EQ(store.hits.back().id, -1);
  EXPECT_GT(store.hits.back().timestamp, 0u);

  ASSERT_TRUE(Event());
  EXPECT_FALSE(store.Last().contains("sc"));
}

TEST_F(TrackerTest, EventValueIsLeftOutOnlyForMinusOne) {
  const struct {
    std::int64_t value;
    const char* expected;  // null: no "ev"
  } cases[] = {{-1, nullptr}, {0, "0"}, {-5, "-5"}, {42, "42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(Event("label", c.value));
    const Fields fields = store.Last();
    if (c.expected == nullptr) {
      EXPECT_FALSE(fields.contains("ev"));
    } else {
      EXPECT_EQ(fields.at("ev"), c.expected);
    }
  }
}

TEST_F(TrackerTest, LabelIsPercentEncodedAndKeysAreInByteOrder) {
  Dimensions dimensions = {{5, "t"}, {1, "c"}};
  ASSERT_TRUE(tracker->SendEvent("C", "A", "a&b=c d", -1, dimensions, {{2, "m"}}));
  const std::string& url = store.hits.back().url;
  EXPECT_NE(url.find("&el=a%26b%3Dc%20d&"), std::string::npos) << url;
  EXPECT_EQ(url.find("an=Velmor%20Duvire&av=1.0&cd1=c&cd5=t&cid=client-1&cm2=m&ea=A&ec=C&el="), 0u) << url;
  EXPECT_NE(url.find("&t=event&tid=XX-1234567-1"), std::string::npos) << url;
  EXPECT_TRUE(url.ends_with("&v=1")) << url;
}

TEST_F(TrackerTest, IdentityChangesOnlyBeforeTheFirstHitAndNeverToEmpty) {
  tracker->SetAppVersion("");
  EXPECT_EQ(tracker->GetAppVersion(), "1.0");
  tracker->SetAppVersion("2.0");
  tracker->SetAppId("app");
  ASSERT_TRUE(Event());
  tracker->SetAppVersion("3.0");
  tracker->SetAppName("Other");
  EXPECT_EQ(tracker->GetAppVersion(), "2.0");
  EXPECT_EQ(tracker->GetAppName(), "Velmor Duvire");
  ASSERT_TRUE(Event());
  EXPECT_EQ(store.Last()["av"], "2.0");
  EXPECT_EQ(store.Last()["aid"], "app");

  // These are no identity and change at any time.
  tracker->SetReferrer("ref");
  tracker->SetCampaign("camp");
  tracker->SetViewportSize("800x600");
  ASSERT_TRUE(Event());
  EXPECT_EQ(store.Last()["dr"], "ref");
  EXPECT_EQ(store.Last()["cn"], "camp");
  EXPECT_EQ(store.Last()["vp"], "800x600");
}

TEST_F(TrackerTest, AnonymizeAddsAndRemovesAip) {
  tracker->SetAnonymize(true);
  EXPECT_TRUE(tracker->GetAnonymize());
  ASSERT_TRUE(Event());
  EXPECT_EQ(store.Last()["aip"], "1");
  tracker->SetAnonymize(false);
  EXPECT_FALSE(tracker->GetAnonymize());
  ASSERT_TRUE(Event());
  EXPECT_FALSE(store.Last().contains("aip"));
}

TEST_F(TrackerTest, IncompleteOrRefusedSendsStoreNothing) {
  TrackerImpl anonymous(store, "", "XX-1234567-1", "Velmor Duvire", "1.0");
  EXPECT_FALSE(anonymous.SendEvent("C", "A", "L", -1, {}, {}));
  EXPECT_TRUE(store.hits.empty());
  EXPECT_FALSE(tracker->SendView("", {}, {}));
  EXPECT_FALSE(tracker->SendTransaction(nullptr));
  anonymous.Close();
  EXPECT_TRUE(store.hits.empty());
}

TEST_F(TrackerTest, SendsEveryHitType) {
  ASSERT_TRUE(tracker->SendView("Main", {}, {}));
  EXPECT_EQ(store.Last()["t"], "appview");
  EXPECT_EQ(store.Last()["cd"], "Main");
  ASSERT_TRUE(tracker->SendException(true, "boom"));
  EXPECT_EQ(store.Last()["exf"], "1");
  ASSERT_TRUE(tracker->SendTiming("Load", 1.5, "project", "big"));
  EXPECT_EQ(store.Last()["utt"], "1.500000");
  ASSERT_TRUE(tracker->SendTiming("Load", 1e300, "project", "huge"));  // 301 integer digits
  EXPECT_EQ(std::stod(store.Last()["utt"]), 1e300);
  EXPECT_TRUE(store.Last()["utt"].ends_with(".000000"));
  ASSERT_TRUE(tracker->SendSocial("net", "like", "page"));
  EXPECT_EQ(store.Last()["st"], "page");

  auto transaction = std::make_shared<Transaction>();
  transaction->id = "T1";
  transaction->affiliation = "Shop";
  transaction->items = {std::make_shared<TransactionItem>(TransactionItem{"C1", "Pack", "Blue", 9.5, 2}),
                        std::make_shared<TransactionItem>(TransactionItem{"C2", "Kit", "", 1, 1})};
  store.hits.clear();
  store.accept = false;  // every hit is still attempted
  EXPECT_FALSE(tracker->SendTransaction(transaction));
  ASSERT_EQ(store.hits.size(), 3u);
  Fields item = HitParameters(store.hits[1].url);
  EXPECT_EQ(item["t"], "item");
  EXPECT_EQ(item["ti"], "T1");
  EXPECT_EQ(item["ip"], "9.500000");
  EXPECT_EQ(item["iq"], "2");
  EXPECT_EQ(HitParameters(store.hits[0].url)["ta"], "Shop");
}

TEST_F(TrackerTest, DestroyedTrackerEndsTheSessionUnlessClosed) {
  ASSERT_TRUE(Event());
  tracker.reset();
  Fields exit = store.Last();
  EXPECT_EQ(exit["t"], "appview");
  EXPECT_EQ(exit["cd"], "exit");
  EXPECT_EQ(exit["sc"], "end");

  store.hits.clear();
  {
    TrackerImpl closed(store, "client-1", "XX-1234567-1", "Velmor Duvire", "1.0");
    closed.Close();
    EXPECT_FALSE(closed.SendEvent("C", "A", "L", -1, {}, {}));
  }
  EXPECT_TRUE(store.hits.empty());
}

}  // namespace
}  // namespace velmor::analytics
