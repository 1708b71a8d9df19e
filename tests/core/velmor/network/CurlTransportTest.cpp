#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "ProxyEnvironment.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "velmor/network/CurlTransport.h"
#include "velmor/network/HttpClient.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::network {
namespace {

using namespace std::chrono_literals;
using fixture::LoopbackHttpServer;
using fixture::ReceivedRequest;
using fixture::Reply;
using logging::Severity;
namespace channel = logging::channel;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string PathOf(std::string target) {
  // A request through a proxy names the whole URL.
  if (target.starts_with("http://")) target = target.substr(target.find('/', 7));
  return target.substr(0, target.find('?'));
}

Reply Route(const ReceivedRequest& request) {
  const std::string path = PathOf(request.target);
  Reply reply;
  if (path == "/ok") {
    reply.headers = {{"X-One", "1"}};
    reply.body = "hello";
  } else if (path == "/echo") {
    reply.body = request.method + ":" + request.body;
  } else if (path == "/headers") {
    reply.headers = {{"X-Dup", "first"}, {"X-Dup", "second"}, {"x-dup", "lower"}, {"X-Empty", ""}};
  } else if (path == "/missing") {
    reply.status = 404;
    reply.body = "nope";
  } else if (path == "/failure") {
    reply.status = 500;
  } else if (path == "/nocontent") {
    reply.status = 204;
  } else if (path == "/slow") {
    reply.body = "late";
    reply.delay = 30s;
  } else if (path == "/nothing") {
    reply.kind = Reply::Kind::CloseWithoutAnswer;
  } else if (path == "/partial") {
    reply.body = "short";
    reply.contentLength = 1000;
  } else if (path == "/head") {
    reply.kind = Reply::Kind::AnswerAndHold;
    reply.contentLength = 1000;
  } else {
    reply.status = 404;
  }
  return reply;
}

class CurlTransportTest : public ::testing::Test {
 protected:
  explicit CurlTransportTest(std::uint64_t workers = 2)
      : queue({thread::OperationQueue::FixedThreadCount, workers, 0}, "NetworkTest"),
        client(MakeCurlTransport(queue)) {}

  // Drains completions on this thread until `done` holds; false when it never does.
  bool DrainUntil(const std::function<bool()>& done) {
    return velmor::testing::WaitUntil([&] {
      if (done()) return true;
      queue.ProcessCompletions();
      return false;
    });
  }

  Response Exchange(const Request& request) {
    std::optional<Response> response;
    TransportStreamHandle handle = client.OpenStream(request, [&](Response& received) { response = received; });
    EXPECT_TRUE(DrainUntil([&] { return response.has_value(); })) << request.uri.ToString();
    return response.value_or(Response{});
  }

  Request Make(Request::Method method, std::string_view path, std::string_view body = {}) {
    return Request(method, URI(server.Url(path)), {}, ToBytes(body));
  }
  Request Get(std::string_view path) { return Make(Request::Method::Get, path); }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const ReceivedRequest& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  // Before the client reads the proxy settings: every test talks to 127.0.0.1 directly.
  fixture::ProxyEnvironment directConnections{{}};
  velmor::testing::LogCapture log;
  LoopbackHttpServer server{&Route};
  thread::OperationQueue queue;
  HttpClient client;
  const std::thread::id ownerThread = std::this_thread::get_id();
};

class SingleWorkerCurlTransportTest : public CurlTransportTest {
 protected:
  SingleWorkerCurlTransportTest() : CurlTransportTest(1) {}
};

TEST_F(CurlTransportTest, GetDeliversStatusHeadersAndBodyOnTheOwnerThread) {
  Request request = Get("/ok");
  request.headers = {{"B-Second", "2"}, {"A-First", "1"}};
  std::optional<Response> response;
  std::thread::id completionThread;
  TransportStreamHandle handle = client.OpenStream(request, [&](Response& received) {
    completionThread = std::this_thread::get_id();
    response = received;
  });
  EXPECT_TRUE(client.GetTransport().HasActiveStreams());
  ASSERT_TRUE(DrainUntil([&] { return response.has_value(); }));
  EXPECT_FALSE(client.GetTransport().HasActiveStreams());

  EXPECT_EQ(completionThread, ownerThread);
  EXPECT_EQ(response->status, 200u);
  EXPECT_EQ(response->error, Response::ErrorKind::None);
  EXPECT_EQ(response->headers.at("X-One"), "1");
  EXPECT_EQ(Text(response->body), "hello");

  const std::vector<ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/ok");
  const auto& names = requests[0].headerNames;
  const auto first = std::find(names.begin(), names.end(), "A-First");
  EXPECT_LT(first, std::find(names.begin(), names.end(), "B-Second"));  // in key order
  EXPECT_FALSE(requests[0].headers.contains("user-agent"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurlTransportTest, MethodsSendTheirTextAndBody) {
  velmor::testing::ErrorHookRecorder hook;
  const std::string large(300'000, 'z');
  struct Case {
    Request::Method method;
    std::string body;
    std::string echoed;
  };
  const Case cases[] = {
      {Request::Method::Post, "a=1&b=2", "POST:a=1&b=2"}, {Request::Method::Post, "", "POST:"},
      {Request::Method::Put, "payload", "PUT:payload"},   {Request::Method::Put, "", "PUT:"},
      {Request::Method::Put, large, "PUT:" + large},      {Request::Method::Delete, "", "DELETE:"},
      {Request::Method::Options, "", "OPTIONS:"},         {static_cast<Request::Method>(9), "", "GET:"},
  };
  for (const Case& c : cases) {
    const Response response = Exchange(Make(c.method, "/echo", c.body));
    EXPECT_EQ(response.status, 200u) << c.echoed.substr(0, 10);
    EXPECT_EQ(Text(response.body), c.echoed);
  }
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            std::vector<std::string>{"A request has an unknown method"});
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(CurlTransportTest, StatusOfFourHundredOrMoreIsAnHttpErrorWithItsBody) {
  const Response missing = Exchange(Get("/missing"));
  EXPECT_EQ(missing.status, 404u);
  EXPECT_EQ(missing.error, Response::ErrorKind::HttpError);
  EXPECT_EQ(Text(missing.body), "nope");
  const Response failure = Exchange(Get("/failure"));
  EXPECT_EQ(failure.status, 500u);
  EXPECT_EQ(failure.error, Response::ErrorKind::HttpError);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurlTransportTest, RepeatedHeaderKeepsItsFirstValueAndCaseMatters) {
  const Response response = Exchange(Get("/headers"));
  EXPECT_EQ(response.headers.at("X-Dup"), "first");
  EXPECT_EQ(response.headers.at("x-dup"), "lower");
  EXPECT_EQ(response.headers.at("X-Empty"), "");
  EXPECT_EQ(response.headers.at("Content-Length"), "0");
}

TEST_F(CurlTransportTest, HeadersComeBeforeDataOnAWorkerAndCompletionOnTheOwner) {
  struct Case {
    const char* path;
    std::vector<std::string> events;
  };
  const Case cases[] = {{"/ok", {"headers 200", "data hello", "completion"}},
                        {"/nocontent", {"headers 204", "completion"}}};
  for (const Case& c : cases) {
    std::vector<std::string> events;  // written by the worker, read after the completion
    std::vector<bool> onOwner;
    bool completed = false;
    const auto record = [&](std::string event) {
      events.push_back(std::move(event));
      onOwner.push_back(std::this_thread::get_id() == ownerThread);
    };
    const auto stream = client.GetTransport().OpenStream(Get(c.path), nullptr);
    stream->AddHeadersCallback([&](Response& response) { record("headers " + std::to_string(response.status)); });
    stream->AddDataCallback([&](const Bytes& chunk) { record("data " + Text(chunk)); });
    stream->AddCompletionCallback([&](Response&) {
      record("completion");
      completed = true;
    });
    stream->Start();
    ASSERT_TRUE(DrainUntil([&] { return completed; }));
    EXPECT_EQ(events, c.events);
    std::vector<bool> expected(c.events.size(), false);
    expected.back() = true;
    EXPECT_EQ(onOwner, expected);
    client.GetTransport().CancelStream(stream.get());
  }
}

TEST_F(CurlTransportTest, RunBlockingRunsEverythingOnTheCallingThread) {
  std::vector<std::thread::id> threads;
  std::thread::id caller;
  Response result;
  std::thread([&] {
    caller = std::this_thread::get_id();
    TransportStreamHandle handle(client.GetTransport(), Get("/ok"), nullptr);
    handle.AddDataCallback([&](const Bytes&) { threads.push_back(std::this_thread::get_id()); });
    handle.AddCompletionCallback([&](Response& response) {
      threads.push_back(std::this_thread::get_id());
      result = response;
    });
    handle.RunBlocking();
    EXPECT_FALSE(client.GetTransport().HasActiveStreams());
  }).join();
  EXPECT_EQ(threads, (std::vector<std::thread::id>{caller, caller}));
  EXPECT_EQ(result.status, 200u);
}

TEST_F(CurlTransportTest, HandleOfAGoneStreamDropsCallbacksAndWarnsOnRun) {
  TransportStreamHandle handle(client.GetTransport(), Get("/ok"), nullptr);
  client.GetTransport().CancelStream(handle.Lock().get());
  bool called = false;
  handle.AddCompletionCallback([&](Response&) { called = true; });
  handle.RunBlocking();
  EXPECT_FALSE(called);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(log.Messages(channel::Network, Severity::Warning),
            std::vector<std::string>{"A stream with no transport was opened"});
}

TEST_F(CurlTransportTest, CancellingTheSameStreamTwiceWarnsOnce) {
  const auto stream = client.GetTransport().OpenStream(Get("/ok"), nullptr);
  client.GetTransport().CancelStream(stream.get());
  EXPECT_TRUE(log.Lines().empty());
  client.GetTransport().CancelStream(stream.get());
  EXPECT_EQ(
      log.Messages(channel::Network, Severity::Warning),
      std::vector<std::string>{
          "Stream was cancelled when there was no active stream instance, likely because it's been destroyed twice"});
}

TEST_F(CurlTransportTest, FailuresCompleteWithTheirKindAndStatusZero) {
  velmor::testing::ErrorHookRecorder hook;
  const fixture::FullBacklogListener backlog;
  struct Case {
    Request request;
    Response::ErrorKind error;
    Severity severity;
    std::string message;
  };
  Request slow = Get("/slow");
  slow.timeout = 300;
  Request connecting(Request::Method::Get, URI(backlog.Url()), {}, {});
  connecting.connectTimeout = 300;
  const std::string timedOut =
      "Request timed out (response code 0): '" + std::string(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)) + "'";
  const Case cases[] = {
      {Request(Request::Method::Get, URI("http://127.0.0.1:" + std::to_string(fixture::UnusedLoopbackPort()) + "/"), {},
               {}),
       Response::ErrorKind::Failed, Severity::Warning, "Can't resolve host/proxy address for remote host '127.0.0.1'"},
      {slow, Response::ErrorKind::TimedOut, Severity::Warning, timedOut},
      {connecting, Response::ErrorKind::TimedOut, Severity::Warning, timedOut},
      // A server that closes without a word has not answered: that is a failure.
      {Get("/nothing"), Response::ErrorKind::Failed, Severity::Warning,
       "No response from server (response code 0): '" + std::string(curl_easy_strerror(CURLE_GOT_NOTHING)) + "'"},
      {Request(Request::Method::Get, URI("nosuch://127.0.0.1/"), {}, {}), Response::ErrorKind::Failed,
       Severity::Warning,
       "Curl unsupported protocol error (response code 0): '" +
           std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)) + "'"},
      {Request(Request::Method::Get, URI("https://127.0.0.1:" + std::to_string(server.Port()) + "/ok"), {}, {}),
       Response::ErrorKind::Failed, Severity::Warning,
       "SSL failure: '" + std::string(curl_easy_strerror(CURLE_SSL_CONNECT_ERROR)) + "'"},
      {Get("/partial"), Response::ErrorKind::Failed, Severity::Error,
       "Failed to process curl request (response code 200): '" + std::string(curl_easy_strerror(CURLE_PARTIAL_FILE)) +
           "'"},
  };
  for (const Case& c : cases) {
    log.Clear();
    const Response response = Exchange(c.request);
    EXPECT_EQ(response.error, c.error) << c.message;
    EXPECT_EQ(response.status, 0u) << c.message;
    EXPECT_EQ(log.Messages(channel::Network, c.severity), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(CurlTransportTest, HeadDoesNotWaitForTheAnnouncedBody) {
  Request head = Make(Request::Method::Head, "/head");
  head.timeout = 10'000;
  const Response response = Exchange(head);
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.error, Response::ErrorKind::None);
  EXPECT_EQ(response.headers.at("Content-Length"), "1000");
  EXPECT_EQ(server.Requests().at(0).method, "HEAD");
}

TEST_F(CurlTransportTest, DroppingTheHandleAbortsARunningTransfer) {
  bool called = false;
  TransportStreamHandle handle = client.OpenStream(Get("/slow"), [&](Response&) { called = true; });
  ASSERT_TRUE(server.WaitForRequests(1));
  handle = TransportStreamHandle();
  EXPECT_FALSE(client.GetTransport().HasActiveStreams());
  EXPECT_TRUE(server.WaitForClientsGone(1));
  EXPECT_EQ(Exchange(Get("/ok")).status, 200u);
  EXPECT_FALSE(called);
}

TEST_F(CurlTransportTest, DroppingTheHandleInsideItsCompletionIsSafe) {
  TransportStreamHandle handle;
  std::optional<std::uint32_t> status;
  handle = client.OpenStream(Get("/ok"), [&](Response& response) {
    handle = TransportStreamHandle();
    status = response.status;  // the stream lives until its completion returns
  });
  ASSERT_TRUE(DrainUntil([&] { return status.has_value(); }));
  EXPECT_EQ(*status, 200u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurlTransportTest, EmptyCompletionStillRunsTheRequest) {
  const TransportStreamHandle handle = client.OpenStream(Get("/ok"), {});
  EXPECT_TRUE(DrainUntil([&] { return !client.GetTransport().HasActiveStreams(); }));
  EXPECT_EQ(Targets(), std::vector<std::string>{"/ok"});
}

// With one worker, a second exchange waits in the queue while the first one runs.
class QueuedDrop : public SingleWorkerCurlTransportTest {
 protected:
  void DropWhileQueued(const std::function<void(TransportStreamHandle)>& drop) {
    TransportStreamHandle running = client.OpenStream(Get("/slow"), {});
    ASSERT_TRUE(server.WaitForRequests(1));
    bool called = false;
    drop(client.OpenStream(Get("/ok?queued"), [&](Response&) { called = true; }));
    drop(std::move(running));
    EXPECT_TRUE(server.WaitForClientsGone(1));
    EXPECT_EQ(Exchange(Get("/ok?after")).status, 200u);
    EXPECT_FALSE(called);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/slow", "/ok?after"}));
  }
};

TEST_F(QueuedDrop, OnTheOwnerThreadAbandonsTheRun) {
  DropWhileQueued([](TransportStreamHandle handle) { (void)handle; });
}

TEST_F(QueuedDrop, OnAnotherThreadHandsTheAbortToTheOwner) {
  DropWhileQueued([](TransportStreamHandle handle) { std::thread([dropped = std::move(handle)] {}).join(); });
}

TEST_F(CurlTransportTest, OriginOverridesRedirectRequestsToTheirReplacement) {
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());
  const auto file = velmor::testing::MakeTestFolder("overrides") / "hosts.txt";
  std::ofstream(file) << "http://service.invalid " << origin << "\nhttp://service.invalid http://127.0.0.1:1\n";
  client.LoadHostOverrides(file.string());
  client.LoadHostOverrides((file.parent_path() / "missing.txt").string());

  Transport& transport = client.GetTransport();
  EXPECT_EQ(transport.ResolveUri(URI("http://SERVICE.invalid/a%20b?x=1#top")).ToString(), origin + "/a%20b?x=1#top");
  EXPECT_EQ(transport.ResolveUri(URI("https://service.invalid/x")).ToString(), "https://service.invalid/x");
  transport.SetHostOverrides({{"http://service.invalid", "http://127.0.0.1:2"}});
  EXPECT_EQ(transport.ResolveUri(URI("http://service.invalid/")).ToString(), origin + "/");

  const Response response = Exchange(Request(Request::Method::Get, URI("http://service.invalid/ok"), {}, {}));
  EXPECT_EQ(Text(response.body), "hello");
  EXPECT_EQ(server.Requests().at(0).headers.at("host"), "127.0.0.1:" + std::to_string(server.Port()));
}

TEST_F(CurlTransportTest, ProxyFromTheEnvironmentCarriesTheRequest) {
  {
    const fixture::ProxyEnvironment proxy({{"http_proxy", server.Url("")}});
    HttpClient proxied(MakeCurlTransport(queue));
    std::optional<Response> response;
    const TransportStreamHandle handle =
        proxied.OpenStream(Request(Request::Method::Get, URI("http://service.invalid/ok"), {}, {}),
                           [&](Response& received) { response = received; });
    ASSERT_TRUE(DrainUntil([&] { return response.has_value(); }));
    EXPECT_EQ(Text(response->body), "hello");
    EXPECT_EQ(Targets(), std::vector<std::string>{"http://service.invalid/ok"});
  }
  // A bypassed host is reached directly even though the proxy is unreachable.
  const fixture::ProxyEnvironment bypass(
      {{"http_proxy", "http://127.0.0.1:" + std::to_string(fixture::UnusedLoopbackPort())}, {"NO_PROXY", "127.0.0.1"}});
  HttpClient direct(MakeCurlTransport(queue));
  std::optional<Response> response;
  const TransportStreamHandle handle = direct.OpenStream(Get("/ok"), [&](Response& received) { response = received; });
  ASSERT_TRUE(DrainUntil([&] { return response.has_value(); }));
  EXPECT_EQ(response->status, 200u);
}

}  // namespace
}  // namespace velmor::network
