#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ProxyEnvironment.h"
#include "velmor/network/CipherList.h"
#include "velmor/network/ProxyResolver.h"

namespace velmor::network {
namespace {

struct ProxyCase {
  const char* title;
  std::map<std::string, std::string> environment;
  const char* url;
  const char* expected;
};

class ProxyResolverTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyResolverTest, ChoosesTheProxyForTheUrl) {
  const fixture::ProxyEnvironment environment(GetParam().environment);
  EXPECT_EQ(ProxyResolver(false).GetProxyForUrl(GetParam().url), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, ProxyResolverTest,
    ::testing::Values(
        ProxyCase{"NothingSet", {}, "http://a.example/x", ""},
        ProxyCase{"SchemeProxyKeepsItsScheme",
                  {{"https_proxy", "https://p.example:8443"}},
                  "https://a.example/",
                  "https://p.example:8443"},
        ProxyCase{"HttpProxyOnlyForHttp", {{"http_proxy", "p.example:3128"}}, "https://a.example/", ""},
        ProxyCase{
            "SchemelessIsHttp", {{"http_proxy", " p.example:3128 "}}, "http://a.example/", "http://p.example:3128"},
        ProxyCase{"SchemeBeforeAll",
                  {{"http_proxy", "http://h:1"}, {"all_proxy", "http://all:2"}},
                  "http://a/",
                  "http://h:1"},
        ProxyCase{"LowerAllBeforeUpper",
                  {{"all_proxy", "socks5h://l:1"}, {"ALL_PROXY", "http://u:2"}},
                  "https://a/",
                  "socks5h://l:1"},
        ProxyCase{"UpperAll", {{"ALL_PROXY", "http://u:2"}}, "ftp://a/", "http://u:2"},
        ProxyCase{"SocksLast", {{"socks_proxy", "s.example:1080"}}, "https://a.example/", "socks4a://s.example:1080"},
        ProxyCase{"AllBeforeSocks", {{"socks_proxy", "s:1"}, {"ALL_PROXY", "http://u:2"}}, "http://a/", "http://u:2"},
        ProxyCase{"BypassSuffix",
                  {{"socks_proxy", "s:1"}, {"NO_PROXY", "localhost, *.example.com"}},
                  "http://www.example.com:8080/x",
                  ""},
        ProxyCase{"BypassOtherHost",
                  {{"socks_proxy", "s:1"}, {"NO_PROXY", "*.example.com"}},
                  "http://example.org/x.example.com",
                  "socks4a://s:1"},
        ProxyCase{"BypassEverything", {{"http_proxy", "h:1"}, {"NO_PROXY", "*"}}, "http://a/", ""},
        ProxyCase{"EmptyEntriesIgnored",
                  {{"http_proxy", "h:1"}, {"no_proxy", "a.example,,"}},
                  "http://b.example/",
                  "http://h:1"},
        ProxyCase{"LowerNoProxy", {{"http_proxy", "h:1"}, {"no_proxy", "b.example"}}, "http://b.example/", ""},
        ProxyCase{"UrlWithoutScheme", {{"socks_proxy", "s:1"}, {"NO_PROXY", "a.example"}}, "a.example/path", ""}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return info.param.title; });

TEST(ProxyResolverSkipSocksTest, SkipsOnlySocksProxies) {
  {
    const fixture::ProxyEnvironment environment({{"socks_proxy", "s:1"}, {"all_proxy", "socks5://all:2"}});
    EXPECT_EQ(ProxyResolver(true).GetProxyForUrl("http://a/"), "");
  }
  const fixture::ProxyEnvironment environment({{"socks_proxy", "s:1"}, {"http_proxy", "h:1"}});
  EXPECT_EQ(ProxyResolver(true).GetProxyForUrl("http://a/"), "http://h:1");
}

TEST(CipherListTest, NamesSupportedAlgorithmsInTableOrder) {
  EXPECT_EQ(MakeCipherList({0x800C, 0x660E}), "CALG_AES_128:CALG_SHA_256");
  EXPECT_EQ(MakeCipherList({0x1234}), "");
  // No system provider to ask on Linux: libcurl keeps its own defaults.
  EXPECT_TRUE(QuerySupportedAlgorithms().empty());
  EXPECT_EQ(GetCipherList(), "");
  EXPECT_EQ(&GetCipherList(), &GetCipherList());
}

}  // namespace
}  // namespace velmor::network
