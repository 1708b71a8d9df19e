#include "velmor/data/DataTypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/LogCapture.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

class DataTypeRegistryTest : public ::testing::Test {
 protected:
  DataTypeRegistryTest() { types.RegisterBuiltInTypes(); }

  // The code thrown by reading the JSON text into the value, with the one ERROR line, or -1.
  template <typename T>
  int ReadFails(const std::string& specifier, const char* json, T start, const std::string& message) {
    DataValue<T> value("Value", start, "test value", false, false);
    LogCapture log;
    ErrorHookRecorder hook;
    int code = -1;
    try {
      types.FromJson(specifier, value, Parse(json));
    } catch (const format::UserFileException& exception) {
      code = exception.GetCode();
    }
    EXPECT_EQ(log.Messages(channel::Format, Severity::Error), std::vector<std::string>{message}) << json;
    EXPECT_EQ(hook.Calls(), 1);
    EXPECT_TRUE(value.Get() == start) << json << ": the value must stay unchanged";
    return code;
  }
  template <typename T>
  T Read(const std::string& specifier, const char* json) {
    DataValue<T> value("Value", T{}, "test value", false, false);
    types.FromJson(specifier, value, Parse(json));
    return value.Get();
  }
  template <typename T>
  std::string Write(const std::string& specifier, T held) {
    const DataValue<T> value("Value", std::move(held), "test value", false, false);
    rapidjson::Document document;
    return WriteCompactJson(types.ToJson(specifier, value, document.GetAllocator()));
  }
  rapidjson::Document Parse(const char* json) {
    rapidjson::Document document;
    document.Parse(json);
    return document;
  }

  DataTypeRegistry types;
};

TEST_F(DataTypeRegistryTest, EveryBuiltInSpecifierWritesAndReadsItsType) {
  EXPECT_EQ(Write("bool", true), "true");
  EXPECT_EQ(Write("double", 3.0), "3.0");
  EXPECT_EQ(Write("int", -5), "-5");
  EXPECT_EQ(Write("uint", 3000000000u), "3000000000");
  EXPECT_EQ(Write("string", std::string("a\"b")), R"("a\"b")");
  EXPECT_EQ(Write("color", Color{0.5, 0.5, 0.5, 0.5}), R"("#80808080")");
  EXPECT_EQ(Write("vector<bool>", std::vector<bool>{true, false}), "[true,false]");
  EXPECT_EQ(Write("vector<double>", std::vector<double>{0.5}), "[0.5]");
  EXPECT_EQ(Write("vector<pair<double,double>>>", std::vector<std::pair<double, double>>{{1, 2}}), "[[1.0,2.0]]");
  EXPECT_EQ(Write("vector<int>", std::vector<int>{}), "[]");
  EXPECT_EQ(Write("vector<uint>", std::vector<unsigned int>{7}), "[7]");
  EXPECT_EQ(Write("vector<string>", std::vector<std::string>{"x"}), R"(["x"])");
  EXPECT_EQ(Write("vector<color>", std::vector<Color>{{1, 0, 0, 1}}), R"(["#ffff0000"])");

  EXPECT_EQ(Read<bool>("bool", "true"), true);
  EXPECT_EQ(Read<double>("double", "3"), 3.0);
  EXPECT_EQ(Read<int>("int", "-5"), -5);
  EXPECT_EQ(Read<unsigned int>("uint", "3000000000"), 3000000000u);
  EXPECT_EQ(Read<std::string>("string", R"("a\u0000b")"), "a");
  EXPECT_EQ(Read<Color>("color", R"("#ff000000")"), (Color{0, 0, 0, 1}));
  EXPECT_EQ(Read<std::vector<bool>>("vector<bool>", "[false,true]"), (std::vector<bool>{false, true}));
  EXPECT_EQ(Read<std::vector<double>>("vector<double>", "[1,2.5]"), (std::vector<double>{1, 2.5}));
  EXPECT_EQ((Read<std::vector<std::pair<double, double>>>("vector<pair<double,double>>>", "[[1,2.5]]")),
            (std::vector<std::pair<double, double>>{{1, 2.5}}));
  EXPECT_EQ(Read<std::vector<int>>("vector<int>", "[-1,2]"), (std::vector<int>{-1, 2}));
  EXPECT_EQ(Read<std::vector<unsigned int>>("vector<uint>", "[3000000000]"), (std::vector<unsigned int>{3000000000u}));
  EXPECT_EQ(Read<std::vector<std::string>>("vector<string>", R"(["a",""])"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(Read<std::vector<Color>>("vector<color>", R"(["#80ff0000"])"),
            (std::vector<Color>{{1, 0, 0, 128 / 255.0}}));
}

TEST_F(DataTypeRegistryTest, ColoursOutsideTheUnitIntervalAreClampedSoTheyReadBack) {
  const std::string text = Write("color", Color{1.5, -0.5, std::numeric_limits<double>::quiet_NaN(), 2.0});
  EXPECT_EQ(text, R"("#ffff0000")");
  EXPECT_EQ(Read<Color>("color", text.c_str()), (Color{1, 0, 0, 1}));
}

TEST_F(DataTypeRegistryTest, BadJsonLeavesTheValueUnchanged) {
  const std::string badColor = " - #aarrggbb expected";
  for (const char* text : {R"("#FF000000")", R"("#ff00000")", R"("#ff0000000")", R"("ff000000")", R"("#ff00000g")"}) {
    const std::string quoted(text);
    EXPECT_EQ(ReadFails<Color>("color", text, Color{}, "Invalid color " + quoted + badColor), 0);
  }
  EXPECT_EQ(ReadFails<Color>("color", "5", Color{}, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<int>("int", "1.0", 4, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<int>("int", "3000000000", 4, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<unsigned int>("uint", "-5", 4u, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<bool>("bool", "1", false, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<std::string>("string", "null", std::string("x"), "Bad JSON value type"), 0);
  using Pairs = std::vector<std::pair<double, double>>;
  EXPECT_EQ(ReadFails<Pairs>("vector<pair<double,double>>>", "[[1,2,3]]", Pairs{{4, 4}}, "Bad JSON value array size"),
            0);
  EXPECT_EQ(ReadFails<Pairs>("vector<pair<double,double>>>", "[1]", Pairs{{4, 4}}, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<Pairs>("vector<pair<double,double>>>", "[[1,\"x\"]]", Pairs{}, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<std::vector<int>>("vector<int>", "[1,2.5,3]", std::vector<int>{9}, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<std::vector<int>>("vector<int>", "{}", std::vector<int>{9}, "Bad JSON value type"), 0);
  EXPECT_EQ(ReadFails<std::vector<Color>>("vector<color>", R"(["#ff000000","red"])", std::vector<Color>{},
                                          "Invalid color \"red\"" + badColor),
            0);
}

TEST_F(DataTypeRegistryTest, WrongValueTypesAndUnknownSpecifiersThrowTheirCodes) {
  EXPECT_EQ(ReadFails<int>("double", "1.5", 4, "Bad data value type"), 1);
  EXPECT_EQ(ReadFails<int>("vector<pair<double,double>>", "[]", 4,
                           "No type registered for data type specifier \"vector<pair<double,double>>\""),
            2);
  LogCapture log;
  const DataValue<int> value("Value", 4, "test value", false, false);
  rapidjson::Document document;
  try {
    types.ToJson("double", value, document.GetAllocator());
    ADD_FAILURE() << "no exception";
  } catch (const format::UserFileException& exception) {
    EXPECT_EQ(exception.GetCode(), 1);
  }
  EXPECT_TRUE(log.Contains(channel::Format, Severity::Error, "Bad data value type"));
}

TEST_F(DataTypeRegistryTest, ASecondRegistrationKeepsTheFirst) {
  int calls = 0;
  types.Register(
      "bool", [&calls](const DataValueBase&, rapidjson::Value::AllocatorType&) { ++calls; return rapidjson::Value(); },
      [&calls](DataValueBase&, const rapidjson::Value&) { ++calls; });
  EXPECT_EQ(Write("bool", false), "false");
  EXPECT_EQ(Read<bool>("bool", "true"), true);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velmor::data
