#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "velmor/network/Request.h"

namespace velmor::network {
namespace {

using logging::Severity;
namespace channel = logging::channel;

TEST(RequestTest, StandardConstructorSetsTheTimeLimits) {
  const Request request(Request::Method::Post, URI("http://127.0.0.1/x"), {{"A", "1"}}, {1, 2});
  EXPECT_EQ(request.timeout, 30000u);
  EXPECT_EQ(request.connectTimeout, 10000u);
  EXPECT_EQ(request.uri.Host(), "127.0.0.1");
  EXPECT_EQ(request.headers.at("A"), "1");
  EXPECT_EQ(request.body, (Bytes{1, 2}));
}

TEST(RequestTest, MethodNamesFollowTheirValues) {
  const char* names[] = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
  for (int value = 0; value < 8; ++value) EXPECT_EQ(MethodName(static_cast<Request::Method>(value)), names[value]);
}

TEST(RequestTest, UnknownMethodIsAnErrorAndSentAsGet) {
  testing::LogCapture log;
  testing::ErrorHookRecorder hook;
  EXPECT_EQ(MethodName(static_cast<Request::Method>(9)), "GET");
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            std::vector<std::string>{"A request has an unknown method"});
  EXPECT_EQ(hook.Calls(), 1);
}

}  // namespace
}  // namespace velmor::network
