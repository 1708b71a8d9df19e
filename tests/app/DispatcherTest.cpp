#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <memory>
#include <string>
#include <vector>

#include "HitParameters.h"
#include "LoopbackHttpServer.h"
#include "app/DataStoreSqlite.h"
#include "app/Dispatcher.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/network/CurlTransport.h"

namespace velmor::analytics {
namespace {

using network::fixture::LoopbackHttpServer;
using network::fixture::ReceivedRequest;
using network::fixture::Reply;

constexpr char kHost[] = "collect.test";
constexpr std::uint64_t kFourHours = 14400000;

Hit MakeHit(std::string url, std::uint64_t timestamp) {
  Hit hit;
  hit.url = std::move(url);
  hit.timestamp = timestamp;
  return hit;
}

// The collection host of a test answers with the status that the hit names as "s".
Reply Answer(const ReceivedRequest& request) {
  Reply reply;
  reply.status = std::stoi(fixture::HitParameters(request.body)["s"]);
  return reply;
}

// The real transport, with the collection host's HTTPS origin sent to a loopback origin.
Dispatcher::TransportFactory TransportTo(std::string origin) {
  return [origin](thread::OperationQueue& queue) {
    auto transport = network::MakeCurlTransport(queue);
    transport->SetHostOverrides({{std::string("https://") + kHost, origin}});
    return transport;
  };
}

// The system as uname names it: "<name> <release> <machine>".
std::string RunningSystem() {
  utsname system{};
  EXPECT_EQ(uname(&system), 0);
  return std::string(system.sysname) + " " + system.release + " " + system.machine;
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store.Open()); }

  std::vector<std::string> StoredUrls() {
    std::vector<std::string> urls;
    for (const Hit& hit : store.FetchHits(0, 100)) urls.push_back(hit.url);
    return urls;
  }

  testing::ScopedEnvironment noProxy{"NO_PROXY", "*"};
  LoopbackHttpServer server{Answer};
  DataStoreSqlite store{(testing::MakeTestFolder("analytics-dispatch") / "analytics.gai").string()};
  std::unique_ptr<Dispatcher> dispatcher =
      std::make_unique<Dispatcher>(store, 120.0, kHost, TransportTo("http://127.0.0.1:" + std::to_string(server.Port())));
};

TEST_F(DispatcherTest, DispatchDeletesOnlyDeliveredHitsAndOffersTheRestNextRun) {
  ASSERT_TRUE(store.AddHits({MakeHit("s=200", 1), MakeHit("s=302", 2), MakeHit("s=399", 3), MakeHit("s=400", 4),
                             MakeHit("s=404", 5), MakeHit("s=500", 6)}));
  dispatcher->Dispatch();

  const std::vector<ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/collect");
  EXPECT_EQ(requests[0].headers.at("host"), kHost);
  EXPECT_EQ(requests[0].headers.at("user-agent"), dispatcher->GetUserAgent());
  EXPECT_EQ(dispatcher->GetUserAgent(), "GAI++/1.0 (U; " + RunningSystem() + ")");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded; charset=UTF-8");
  EXPECT_TRUE(requests[0].body.starts_with("s=200&qt=14400000&z=")) << requests[0].body;
  EXPECT_TRUE(requests[5].body.starts_with("s=500&")) << requests[5].body;
  EXPECT_EQ(StoredUrls(), (std::vector<std::string>{"s=400", "s=404", "s=500"}));

  // Hits left behind wait for the next run; only newer ones go out now.
  ASSERT_TRUE(store.AddHit(MakeHit("s=200", 7)));
  dispatcher->Dispatch();
  EXPECT_EQ(server.Requests().size(), 7u);
  EXPECT_EQ(StoredUrls(), (std::vector<std::string>{"s=400", "s=404", "s=500"}));

  Dispatcher nextRun(store, 120.0, kHost, TransportTo("http://127.0.0.1:" + std::to_string(server.Port())));
  nextRun.Dispatch();
  EXPECT_EQ(server.Requests().size(), 10u);
}

TEST_F(DispatcherTest, UnreachableHostLeavesHits) {
  Dispatcher unreachable(store, 120.0, kHost,
                         TransportTo("http://127.0.0.1:" + std::to_string(network::fixture::UnusedLoopbackPort())));
  ASSERT_TRUE(store.AddHit(MakeHit("s=200", 1)));
  unreachable.Dispatch();
  EXPECT_EQ(StoredUrls(), std::vector<std::string>{"s=200"});
}

TEST_F(DispatcherTest, WithoutACollectionHostHitsStayQueued) {
  Dispatcher hostless(store, 120.0, "", TransportTo("http://127.0.0.1:" + std::to_string(server.Port())));
  ASSERT_TRUE(hostless.PutHit(MakeHit("s=200", 1)));
  hostless.Dispatch();
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(StoredUrls(), std::vector<std::string>{"s=200"});
}

TEST_F(DispatcherTest, DryRunStoresNothingButEarlierHitsStillGo) {
  ASSERT_TRUE(dispatcher->PutHit(MakeHit("s=200", 1)));
  dispatcher->SetDryRun(true);
  EXPECT_TRUE(dispatcher->PutHit(MakeHit("s=200", 2)));
  EXPECT_EQ(store.CountHits(), 1);
  dispatcher->Dispatch();
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(store.CountHits(), 0);
}

TEST_F(DispatcherTest, PutHitOpensAClosedStore) {
  store.Close();
  EXPECT_TRUE(dispatcher->PutHit(MakeHit("s=200", 1)));
  EXPECT_EQ(store.CountHits(), 1);
}

TEST_F(DispatcherTest, RequestedDispatchIsServedByTheWorker) {
  ASSERT_TRUE(dispatcher->PutHit(MakeHit("s=200", 1)));
  dispatcher->RequestDispatch();
  EXPECT_TRUE(testing::WaitUntil([&] { return store.CountHits() == 0; }));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HitBodyTest, QueueTimeIsCappedAtFourHours) {
  const std::uint64_t now = 100'000'000;
  const struct {
    std::uint64_t timestamp;
    std::uint64_t queueTime;
  } cases[] = {{now - 1000, 1000}, {now - 5 * 3600 * 1000, kFourHours}, {now + 1000, kFourHours}, {now, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timestamp);
    EXPECT_EQ(MakeHitBody(MakeHit("t=event&v=1", c.timestamp), now, 77),
              "t=event&v=1&qt=" + std::to_string(c.queueTime) + "&z=77");
  }
}

}  // namespace
}  // namespace velmor::analytics
