#include "velmor/data/JsonText.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "support/JsonSuite.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/UserFileException.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

rapidjson::Document Parse(std::string_view text) {
  rapidjson::Document document;
  EXPECT_FALSE(ParseJsonText(document, text).IsError()) << text;
  return document;
}

TEST(JsonTextTest, WritesTheTabIndentedUserFileLayout) {
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {R"({"a":1,"b":[1,2]})", "{\n\t\"a\": 1,\n\t\"b\":\n\t[\n\t\t1,\n\t\t2\n\t]\n}\n"},
      {"{}", "{\n}\n"},
      {"[]", "[\n]\n"},
      {R"({"e":[],"o":{},"s":"x\"y"})", "{\n\t\"e\":\n\t[\n\t],\n\t\"o\":\n\t{\n\t},\n\t\"s\": \"x\\\"y\"\n}\n"},
      {R"([[1],{"k":true}])", "[\n\t[\n\t\t1\n\t],\n\t{\n\t\t\"k\": true\n\t}\n]\n"},
      {"[5,5.0,100.0,0.1,-2.5,1e21,1e-7,4294967296]",
       "[\n\t5,\n\t5.0,\n\t100.0,\n\t0.10000000000000001,\n\t-2.5,\n\t1e+21,\n\t9.9999999999999995e-08,\n\t4294967296\n]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonToString(Parse(c.json)), c.text);
  }
}

TEST(JsonTextTest, NanOrInfinityFailsWithAnEmptyText) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    LogCapture log;
    ErrorHookRecorder hook;
    rapidjson::Document document(rapidjson::kObjectType);
    document.AddMember("x", bad, document.GetAllocator());
    EXPECT_EQ(JsonToString(document), "");
    EXPECT_TRUE(log.Contains(channel::Format, Severity::Warning, "Can't write NaN or infinity"));
    EXPECT_TRUE(log.Contains(channel::Format, Severity::Error, "Failed to serialize JSON value to string"));
    EXPECT_EQ(hook.Calls(), 1);
  }
}

// Sets LC_ALL to a locale whose decimal separator is a comma, building one from the system's
// locale sources when none is installed; restores "C" afterwards.
class CommaLocale {
 public:
  CommaLocale() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      const auto folder = velmor::testing::MakeTestFolder("locale");
      const std::string command =
          "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) {
        setenv("LOCPATH", folder.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
      }
    }
    active_ = std::localeconv()->decimal_point == std::string(",");
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

TEST(JsonTextTest, NumbersIgnoreTheLocale) {
  const auto document = Parse(R"({"d":[0.5,1234567.25,3.0]})");
  const std::string expected = JsonToString(document);
  CommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma could be set";
  EXPECT_EQ(JsonToString(document), expected);
  EXPECT_NE(expected.find("1234567.25"), std::string::npos);
  EXPECT_EQ(Parse("[1234567.25]")[0].GetDouble(), 1234567.25);
}

TEST(JsonTextTest, ParseErrorsReportLineCharacterAndMarker) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"{\n\t\"a\": 1,\n}", "Failed to parse JSON string, error on line 3 character 1: Missing a name for object member.\n}\n^"},
      {"{\n\t\"a\": 1 x\n}",
       "Failed to parse JSON string, error on line 2 character 9: Missing a comma or '}' after an object member.\n"
       "\t\"a\": 1 x\n\t       ^"},
      {"", "Failed to parse JSON string, error on line 1 character 1: The document is empty.\n\n^"},
      {"[1,\r\n2 3]", "Failed to parse JSON string, error on line 2 character 3: Missing a comma or ']' after an array element.\n2 3]\n  ^"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    ErrorHookRecorder hook;
    rapidjson::Document document;
    EXPECT_TRUE(ParseJson(document, c.text).IsError());
    EXPECT_EQ(log.Messages(channel::Format, Severity::Error), std::vector<std::string>{c.report});
    EXPECT_EQ(hook.Calls(), 1);
  }
  LogCapture log;
  rapidjson::Document document;
  EXPECT_FALSE(ParseJson(document, " {\"a\": [1]} ").IsError());
  EXPECT_EQ(document["a"][0].GetInt(), 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(JsonTextTest, ParseErrorLogQuotesAtMost80BytesEachSideOnCharacterBoundaries) {
  // One line of 10 MB; around the error the 80-byte limits fall inside two-byte characters.
  std::string filler;
  for (int i = 0; i < 2'500'000; ++i) filler += "\u00e9";
  const std::string text = "[\"" + filler + "\"  x \"" + filler + "\"]";
  std::string quoted;
  for (int i = 0; i < 38; ++i) quoted += "\u00e9";
  LogCapture log;
  rapidjson::Document document;
  const rapidjson::ParseResult result = ParseJson(document, text);
  EXPECT_EQ(result.Code(), rapidjson::kParseErrorArrayMissCommaOrSquareBracket);
  EXPECT_EQ(result.Offset(), 5'000'005u);
  const std::string expected =
      "Failed to parse JSON string, error on line 1 character 5000006: Missing a comma or ']' after an array "
      "element.\n\u2026" +
      quoted + "\"  x \"" + quoted + "\u2026\n" + std::string(80, ' ') + "^";
  EXPECT_EQ(log.Messages(channel::Format, Severity::Error), std::vector<std::string>{expected});
}

TEST(JsonTextTest, ShortenForLogCutsOnlyBetweenCharacters) {
  const struct {
    const char* text;
    std::size_t limit;
    const char* shortened;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc\u2026"},
      {"a\u00e9", 2, "a\u2026"},
      {"a\u00e9", 3, "a\u00e9"},
      {"a\u20ac", 3, "a\u2026"},
      {"a\U0001F3B5b", 4, "a\u2026"},
      {"\x80\x80\x80\x80\x80x", 4, "\x80\u2026"},  // not UTF-8: at most three bytes are given up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortenForLog(c.text, c.limit), c.shortened);
  }
}

TEST(JsonTextTest, TheWholeTextIsReadAsStrictUtf8AndOnlyWhitespaceFollowsTheRoot) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    rapidjson::ParseErrorCode code;
    std::size_t offset;
  } cases[] = {
      {"[1] \t\r\n"s, rapidjson::kParseErrorNone, 0},
      {"[\"\u00e9\u20ac\U0001F3B5\"]"s, rapidjson::kParseErrorNone, 0},
      {"[1]\0{}"s, rapidjson::kParseErrorDocumentRootNotSingular, 3},
      {"[1] \0"s, rapidjson::kParseErrorDocumentRootNotSingular, 4},
      {"[1] x"s, rapidjson::kParseErrorDocumentRootNotSingular, 4},
      {"[1,\0]"s, rapidjson::kParseErrorValueInvalid, 3},
      {"[\"a\0b\"]"s, rapidjson::kParseErrorStringMissQuotationMark, 3},
      {"[\"a\xff\"]"s, rapidjson::kParseErrorStringInvalidEncoding, 3},
      {"{\"\xc0\xaf\":1}"s, rapidjson::kParseErrorStringInvalidEncoding, 2},  // an overlong "/"
      {"[\"\xed\xa0\x80\"]"s, rapidjson::kParseErrorStringInvalidEncoding, 2},  // a surrogate
      {"[\"\xe2\x82\"]"s, rapidjson::kParseErrorStringInvalidEncoding, 2},       // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rapidjson::Document document(rapidjson::kObjectType);
    const rapidjson::ParseResult result = ParseJsonText(document, c.text);
    EXPECT_EQ(result.Code(), c.code);
    EXPECT_EQ(result.Offset(), c.offset);
    // A refused text leaves the document as it was.
    EXPECT_EQ(document.IsObject(), result.IsError());
  }
}

TEST(JsonTextTest, NumbersKeepTheirKindAndExactValue) {
  const char* const numbers[] = {"0",
                                 "-0",
                                 "2147483647",
                                 "2147483648",
                                 "-2147483648",
                                 "-2147483649",
                                 "4294967295",
                                 "4294967296",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 "-9223372036854775808",
                                 "-9223372036854775809",
                                 "18446744073709551615",
                                 "18446744073709551616",
                                 "123456789012345678901234567890",
                                 "1.0",
                                 "-0.0",
                                 "0.1",
                                 "1e2",
                                 "1E-2",
                                 "2.5e+3",
                                 "1.7161392603081718e+277",
                                 "4.9406564584124654e-324",
                                 "1.7976931348623157e308"};
  const auto kind = [](const rapidjson::Value& value) {
    return std::array{value.IsInt(), value.IsUint(), value.IsInt64(), value.IsUint64(), value.IsDouble()};
  };
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::string text = std::string("[") + number + "]";
    rapidjson::Document reference;  // RapidJSON's own reading, for numbers it reads safely
    reference.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str());
    const rapidjson::Document document = Parse(text);
    EXPECT_EQ(kind(document[0]), kind(reference[0]));
    if (reference[0].IsDouble()) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(document[0].GetDouble()),
                std::bit_cast<std::uint64_t>(reference[0].GetDouble()));
    } else {
      EXPECT_EQ(document[0], reference[0]);
    }
  }
}

TEST(JsonTextTest, NumbersBeyondTheRangeOfDoublesBecomeInfinityOrZeroWithTheirSign) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* number;
    double value;
  } cases[] = {
      {"128.74836467836484838364836483643636483648e-336", 0.0},  // crashed RapidJSON's own reading
      {"-128.74836467836484838364836483643636483648e-336", -0.0},
      {"1000000000000000000000e290", kInfinity},  // RapidJSON read a tiny negative number
      {"-1000000000000000000000e290", -kInfinity},
      {"1e-99999999999999999999", 0.0},
      {"0.00000000000000000000000000000000000000000000000000001e-300", 0.0},
      {"99999999999999999999999999999999999999999999999999999e300", kInfinity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const rapidjson::Document document = Parse(std::string("[") + c.number + "]");
    ASSERT_TRUE(document[0].IsDouble());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(document[0].GetDouble()), std::bit_cast<std::uint64_t>(c.value));
  }
}

TEST(JsonTextTest, ConformanceSuiteTextsAreAcceptedOrRefused) {
  velmor::testing::CheckJsonSuite([](const std::string& text) {
    rapidjson::Document document;
    return !ParseJson(document, text).IsError();
  });
}

TEST(JsonTextTest, ParsingSurvivesDeepNestingAndReadsWrittenDoublesBackExactly) {
  LogCapture log;
  // Deep enough to exhaust the stack of a recursive parser.
  const std::size_t levels = 1000000;
  const std::string deep = std::string(levels, '[') + std::string(levels, ']');
  rapidjson::Document document;
  EXPECT_FALSE(ParseJson(document, deep).IsError());
  EXPECT_TRUE(document.IsArray());

  // A value the fast reading of doubles gets wrong in its last digit.
  const double stored = 1.7161392603081718e+277;
  rapidjson::Document written(rapidjson::kArrayType);
  written.PushBack(stored, written.GetAllocator());
  EXPECT_FALSE(ParseJson(document, JsonToString(written)).IsError());
  EXPECT_EQ(document[0].GetDouble(), stored);
  EXPECT_TRUE(log.Lines().empty());

  // Writing recurses, so what is parsed that deep is refused rather than written.
  ASSERT_FALSE(ParseJson(document, deep).IsError());
  EXPECT_EQ(JsonToString(document), "");
  EXPECT_TRUE(log.Contains(channel::Format, Severity::Error, "Failed to serialize JSON value to string"));
}

TEST(JsonTextTest, ReadJsonMemberReturnsFittingMembersAndThrowsOtherwise) {
  const auto document = Parse(R"({"s":"text","d":2,"i":-7,"f":1.0,"big":3000000000})");
  EXPECT_STREQ(ReadJsonMember<const char*>(document, "s"), "text");
  EXPECT_EQ(ReadJsonMember<double>(document, "d"), 2.0);
  EXPECT_EQ(ReadJsonMember<int>(document, "i"), -7);

  const auto array = Parse("[1]");
  const struct {
    std::function<void()> read;
    const char* message;
  } failures[] = {
      {[&] { ReadJsonMember<int>(document, "f"); }, "Member \"f\" has incorrect type"},
      {[&] { ReadJsonMember<int>(document, "big"); }, "Member \"big\" has incorrect type"},
      {[&] { ReadJsonMember<double>(document, "s"); }, "Member \"s\" has incorrect type"},
      {[&] { ReadJsonMember<const char*>(document, "d"); }, "Member \"d\" has incorrect type"},
      {[&] { ReadJsonMember<int>(document, "none"); }, "Member \"none\" not found"},
      {[&] { ReadJsonMember<int>(array, "i"); }, "Object expected - looking for member \"i\""},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.message);
    LogCapture log;
    ErrorHookRecorder hook;
    try {
      failure.read();
      ADD_FAILURE() << "no exception";
    } catch (const format::UserFileException& exception) {
      EXPECT_EQ(exception.GetCode(), 0);
    }
    EXPECT_TRUE(log.Contains(channel::Engine, Severity::Error, failure.message));
    EXPECT_EQ(hook.Calls(), 1);
  }
}

}  // namespace
}  // namespace velmor::data
