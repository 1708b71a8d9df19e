#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/URI.h"

namespace velmor {
namespace {

using logging::Severity;
using logging::channel::Core;

struct ParsedCase {
  std::string text;
  std::string scheme, host, port, path;
  URI::Query query;
  std::string fragment;
  std::string composed;  // ToString of the parsed URI
};

class URIParses : public ::testing::TestWithParam<ParsedCase> {};

TEST_P(URIParses, IntoComponentsAndBack) {
  const ParsedCase& c = GetParam();
  testing::LogCapture capture;
  const URI uri(c.text);
  EXPECT_EQ(uri.Scheme(), c.scheme);
  EXPECT_EQ(uri.Host(), c.host);
  EXPECT_EQ(uri.Port(), c.port);
  EXPECT_EQ(uri.Path(), c.path);
  EXPECT_EQ(uri.QueryParameters(), c.query);
  EXPECT_EQ(uri.Fragment(), c.fragment);
  EXPECT_EQ(uri.ToString(), c.composed);
  EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, URIParses,
    ::testing::Values(
        ParsedCase{"file:///C:/Music/a%20b.wav", "file", "", "", "/C:/Music/a b.wav", {}, "",
                   "file:///C:/Music/a%20b.wav"},
        ParsedCase{"FILE://LocalHost/x", "file", "localhost", "", "/x", {}, "", "file://localhost/x"},
        ParsedCase{"file://C:/x", "file", "c", "", "/x", {}, "", "file://c/x"},
        ParsedCase{"X-App://Example:8080/a?b=1&c#top", "x-app", "example", "8080", "/a", {{"b", "1"}, {"c", ""}},
                   "top", "x-app://example:8080/a?b=1&c#top"},
        ParsedCase{"http://h/p?a=1&&a=2&b", "http", "h", "", "/p", {{"a", "2"}, {"b", ""}}, "", "http://h/p?a=2&b"},
        ParsedCase{"http://h/?k=v=w", "http", "h", "", "/", {{"k", "v=w"}}, "", "http://h/?k=v=w"},
        ParsedCase{"http://%41b.com/x%2Fy", "http", "Ab.com", "", "/x/y", {}, "", "http://Ab.com/x/y"},
        ParsedCase{"file:///home/me/Mix%20%C3%A9.wav", "file", "", "", "/home/me/Mix \xC3\xA9.wav", {}, "",
                   "file:///home/me/Mix%20%C3%A9.wav"},
        ParsedCase{"file:////server/share/a b", "file", "", "", "//server/share/a b", {}, "",
                   "file:////server/share/a%20b"},
        ParsedCase{"C:\\x", "c", "", "", "\\x", {}, "", "c:%5Cx"},
        ParsedCase{":/effects/Echo", "", "", "", "/effects/Echo", {}, "", ":/effects/Echo"},
        ParsedCase{"", "", "", "", "", {}, "", ""}));

TEST(URI, MalformedTextsLogTheParserMessageAndGiveTheEmptyURI) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {{"plain", "The uri `plain` does not have a valid scheme prefix."},
               {":/other", "The uri `:/other` does not have a valid scheme"}};
  for (const auto& c : cases) {
    testing::LogCapture capture;
    EXPECT_EQ(URI(c.text), URI());
    EXPECT_TRUE(capture.Contains(Core, Severity::Warning, c.message)) << c.text;
    URI uri("http://keep/me");
    const URI::ParseResult result = URI::Parse(uri, c.text, true);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(uri, URI());
  }
}

TEST(URI, LenientParsingAcceptsTextWithoutAScheme) {
  const URI hostPort = URI::ParseLenient("host:8080/path");
  EXPECT_EQ(hostPort, URI("", "host", "8080", "/path"));
  const URI drive = URI::ParseLenient("C:\\x");
  EXPECT_EQ(drive.Scheme(), "");
  EXPECT_EQ(drive.Host(), "c");
  EXPECT_EQ(drive.Port(), "\\x");
  EXPECT_EQ(URI::ParseLenient("https://a.b/c"), URI("https", "a.b", "/c"));
}

TEST(URI, ComposesFromParts) {
  EXPECT_EQ(URI("file", "", "/C:/a b/").ToString(), "file:///C:/a%20b/");
  EXPECT_EQ(URI("x-app", "", "80", "/x").ToString(), "x-app:/x");
  EXPECT_EQ(URI("HTTP", "Host", "81", "/a//b/").ToString(), "http://host:81/a//b/");
  EXPECT_EQ(URI("content", "", "", "/p").GetSchemeAndAuthority(), "content://");
  URI portOnly("", "", "");
  portOnly = URI("", "", "80", "");
  EXPECT_EQ(portOnly.ToString(), "");
}

TEST(URI, ConvertsLocalPaths) {
  EXPECT_EQ(URI::EncodePath("C:\\Music\\a b.wav"), "/C:/Music/a b.wav");
  EXPECT_EQ(URI::EncodePath("\\\\server\\share\\x.wav"), "/server/share/x.wav");
  EXPECT_EQ(URI::EncodePath("/home/me/back\\slash.wav"), "/home/me/back\\slash.wav");
  EXPECT_EQ(URI::EncodePath("/home//me///x"), "/home/me//x");
  EXPECT_EQ(URI::FromFilePath("C:\\Music\\a b.wav").ToString(), "file:///C:/Music/a%20b.wav");
  EXPECT_EQ(URI::FromFilePath("/home/me/Mix %41.wav").ToString(), "file:///home/me/Mix%20%2541.wav");
  EXPECT_EQ(URI::FromFilePath("/home/me/back\\slash.wav").ToString(), "file:///home/me/back%5Cslash.wav");
  EXPECT_EQ(URI("file:///C:/Music/a%20b.wav").ToFilePath(), "C:/Music/a b.wav");
  EXPECT_EQ(URI("file:///home/me/Mix%20%2541.wav").ToFilePath(), "/home/me/Mix %41.wav");
  EXPECT_EQ(URI("file:////server/share/x.wav").ToFilePath(), "//server/share/x.wav");
  EXPECT_EQ(URI().ToFilePath(), "");
  EXPECT_TRUE(URI("FILE://LocalHost/x").IsFile());
  EXPECT_TRUE(URI("file:///x").IsFile());
  EXPECT_FALSE(URI("file://server/x").IsFile());
  EXPECT_FALSE(URI("content:///x").IsFile());
}

TEST(URI, RecognisesTheMakersWebDomains) {
  EXPECT_TRUE(URI("https://velmor.com/x").IsVelmorWebUri());
  EXPECT_TRUE(URI("http://News.Velmor.com").IsVelmorWebUri());
  EXPECT_FALSE(URI("https://velmor.com.evil.net/").IsVelmorWebUri());
  EXPECT_FALSE(URI("https://notvelmor.com/").IsVelmorWebUri());
  EXPECT_FALSE(URI("ftp://velmor.com/").IsVelmorWebUri());
}

TEST(URI, LongTextsAreReadWithoutExhaustingTheStack) {
  const std::string longName(1 << 20, 'a');
  EXPECT_EQ(URI::EncodePath("C:\\" + longName), "/C:/" + longName);
  EXPECT_EQ(URI::FromFilePath("/" + longName).ToString(), "file:///" + longName);
  EXPECT_EQ(URI("file:///C:/" + longName).ToFilePath(), "C:/" + longName);
  EXPECT_TRUE(URI("https://" + longName + ".velmor.com/").IsVelmorWebUri());
  EXPECT_FALSE(URI("https://" + longName + "/").IsVelmorWebUri());
  EXPECT_EQ(URI::ParseLenient(longName + "://h/x").Scheme(), longName);
  EXPECT_EQ(URI::ParseLenient(longName).Host(), longName);
  // Schemes, drives and domains keep their exact shapes.
  EXPECT_EQ(URI::ParseLenient("ab:1/x").Host(), "ab");
  EXPECT_EQ(URI::ParseLenient("a+b.c-d:x").Scheme(), "a+b.c-d");
  EXPECT_EQ(URI("file:///C:/a\nb").ToFilePath(), "/C:/a\nb");
  EXPECT_FALSE(URI("https://a..velmor.com/").IsVelmorWebUri());
  EXPECT_FALSE(URI("https://a_b.velmor.com/").IsVelmorWebUri());
  EXPECT_TRUE(URI("https://a-1.b.velmor.com/").IsVelmorWebUri());
}

TEST(URI, PercentEncodingIsBytewiseWithUpperCaseHex) {
  EXPECT_EQ(URI::PercentEncode("\xC3\xA9 a-._~%/="), "%C3%A9%20a-._~%25%2F%3D");
  EXPECT_EQ(URI::PercentEncode("a=b/c", "=/"), "a=b/c");
  for (const char* same : {"%4", "%zz", "a+b", "%", "100%"}) EXPECT_EQ(URI::PercentDecode(same), same);
  EXPECT_EQ(URI::PercentDecode("%41%c3%A9"), "A\xC3\xA9");
  const std::string everyByte = [] {
    std::string s;
    for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  EXPECT_EQ(URI::PercentDecode(URI::PercentEncode(everyByte)), everyByte);
}

TEST(URI, QueryParametersStayUniqueInFirstInsertionOrder) {
  URI uri("http://h/p?b=1");
  URI::QueryParameterRef(uri.QueryParameters(), "a") = "x y";
  URI::QueryParameterRef(uri.QueryParameters(), "b") = "2";
  EXPECT_EQ(uri.ToString(), "http://h/p?b=2&a=x%20y");
  EXPECT_EQ(URI::ParseQuery("%61=%3D&=v&k"), (URI::Query{{"a", "="}, {"", "v"}, {"k", ""}}));
}

TEST(URI, OrdersFieldByField) {
  std::vector<URI> uris{URI("http://b/a"), URI("file:///z"), URI("http://a/z"), URI("http://a/z?x=1"),
                        URI("http://a/z?w=9")};
  std::sort(uris.begin(), uris.end());
  std::vector<std::string> texts;
  for (const URI& uri : uris) texts.push_back(uri.ToString());
  EXPECT_EQ(texts, (std::vector<std::string>{"file:///z", "http://a/z", "http://a/z?w=9", "http://a/z?x=1",
                                             "http://b/a"}));
  EXPECT_NE(URI("http://a/z#f"), URI("http://a/z"));
}

TEST(SplitString, KeepsOrSkipsEmptyParts) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(SplitString("", "/", false), Parts{});
  EXPECT_EQ(SplitString("/a//b/", "/", false), (Parts{"", "a", "", "b", ""}));
  EXPECT_EQ(SplitString("/a//b/", "/", true), (Parts{"a", "b"}));
  EXPECT_EQ(SplitString("a::b::", "::", false), (Parts{"a", "b", ""}));
}

}  // namespace
}  // namespace velmor
