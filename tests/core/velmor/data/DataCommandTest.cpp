#include "velmor/data/DataCommand.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "DataTestSupport.h"
#include "support/JsonSuite.h"
#include "support/LogCapture.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

TEST(DataCommandTest, ParsesCommandsAddressedByEndpointAndById) {
  const DataCommand byEndpoint(R"({"name":"Play","endpoint":"application","parameters":{}})");
  ASSERT_TRUE(byEndpoint.IsValid());
  EXPECT_EQ(byEndpoint.GetName(), "Play");
  EXPECT_EQ(byEndpoint.GetAddressType(), DataCommand::AddressType::Endpoint);
  EXPECT_EQ(byEndpoint.GetEndpoint(), "application");
  EXPECT_EQ(byEndpoint.GetObjectType(), "INVALID");

  const DataCommand byId(R"({"name":"SetData","id":7,"parameters":{"data":true,"object_type":"Mute"}})");
  ASSERT_TRUE(byId.IsValid());
  EXPECT_EQ(byId.GetId(), 7);
  EXPECT_EQ(byId.GetObjectType(), "Mute");
  EXPECT_EQ(byId.ToJson(),
            R"({"id":7,"object_type":"Mute","name":"SetData","parameters":{"data":true,"object_type":"Mute"}})");
}

struct RefusedText {
  std::string text;
  std::string message;
};

// A valid command with more after it, behind a NUL byte.
const std::string kCommandAndMore = std::string(R"({"name":"A","id":1,"parameters":{}})") + '\0' + "{}";

class RefusedCommandTest : public ::testing::TestWithParam<RefusedText> {};

TEST_P(RefusedCommandTest, IsInvalidAndLogsWhy) {
  LogCapture log;
  ErrorHookRecorder hook;
  const DataCommand command(GetParam().text);
  EXPECT_FALSE(command.IsValid());
  EXPECT_EQ(command.GetName(), "INVALID");
  EXPECT_EQ(command.GetAddressType(), DataCommand::AddressType::Invalid);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, GetParam().message)) << GetParam().text;
  EXPECT_EQ(hook.Calls(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedCommandTest,
    ::testing::Values(
        RefusedText{R"({"name":"A","id":1,"endpoint":"x","parameters":{}})", "Invalid command data"},
        RefusedText{R"({"name":"A","parameters":{}})", "Invalid command data"},
        RefusedText{R"({"id":1,"parameters":{}})", "Invalid command data"},
        RefusedText{R"({"name":"A","id":1})", "Invalid command data"},
        RefusedText{R"({"name":"A","id":1,"parameters":[]})",
                    "Could not find a parameters object in the serialized data!"},
        RefusedText{R"({"name":5,"id":1,"parameters":{}})", "Could not find a command name in the serialized data!"},
        RefusedText{R"({"name":"A","id":"7","parameters":{}})", "Could not find an ID in the serialized data!"},
        RefusedText{R"({"name":"A","id":2147483648,"parameters":{}})", "Could not find an ID in the serialized data!"},
        RefusedText{R"({"name":"A","endpoint":3,"parameters":{}})",
                    "Could not find an endpoint in the serialized data!"},
        RefusedText{"", "Could not parse json string. Error 1: The document is empty.\nJSON:\n\nOffset: 0"},
        RefusedText{"[1]", "Could not parse json string. Error 0: No error.\nJSON:\n[1]\nOffset: 0"},
        RefusedText{kCommandAndMore, "Could not parse json string. Error 2: The document root must not be followed by "
                                     "other values.\nJSON:\n" +
                                         kCommandAndMore + "\nOffset: 35"},
        RefusedText{"{\"name\":\"A\xff\"}",
                    "Could not parse json string. Error 12: Invalid encoding in string.\nJSON:\n"
                    "{\"name\":\"A\xff\"}\nOffset: 10"}));

TEST(DataCommandTest, ConformanceSuiteTextsAsParametersAreAcceptedOrRefused) {
  velmor::testing::CheckJsonSuite([](const std::string& text) {
    return DataCommand(R"({"name":"A","id":1,"parameters":{"x":)" + text + "}}").IsValid();
  });
}

TEST(DataCommandTest, NumbersBeyondTheRangeOfDoublesReadAsZeroAndInfinity) {
  const DataCommand command(R"({"name":"A","id":1,"parameters":{)"
                            R"("tiny":128.74836467836484838364836483643636483648e-336,)"
                            R"("huge":1000000000000000000000e290}})");
  ASSERT_TRUE(command.IsValid());
  double tiny = -1.0;
  double huge = 0.0;
  EXPECT_TRUE(command.GetParameter("tiny", tiny));
  EXPECT_TRUE(command.GetParameter("huge", huge));
  EXPECT_EQ(tiny, 0.0);
  EXPECT_EQ(huge, std::numeric_limits<double>::infinity());
}

TEST(DataCommandTest, LongMalformedTextIsReportedAroundTheError) {
  LogCapture log;
  std::string text = "{\"name\":\"" + std::string(89, 'a') + "\" x";  // the stray x at offset 100
  text += std::string(200 - text.size(), ' ');
  ASSERT_EQ(text.size(), 200u);
  const DataCommand command(text);
  ASSERT_FALSE(command.IsValid());
  const std::string expected = "Could not parse json string. Error 6: Missing a comma or '}' after an object member."
                               "\nPartial JSON:\n...\n" +
                               text.substr(68, 64) + "\n...\nOffset in snippet : 32";
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, expected)) << log.Messages(channel::Data).front();
}

// Parameters nested `levels` deep: the object itself and levels - 1 arrays inside it.
std::string CommandNestedTo(int levels) {
  return R"({"name":"A","id":1,"parameters":{"deep":)" + std::string(levels - 1, '[') +
         std::string(levels - 1, ']') + "}}";
}

TEST(DataCommandTest, DeeplyNestedParametersAreRefusedRatherThanCopied) {
  const DataCommand deepest(CommandNestedTo(kMaximumJsonNesting));
  EXPECT_TRUE(deepest.IsValid());
  EXPECT_EQ(deepest.GetParametersString().size(), static_cast<std::size_t>(9 + 2 * (kMaximumJsonNesting - 1)));

  LogCapture log;
  ErrorHookRecorder hook;
  // Deep enough to exhaust the stack if it were copied.
  for (const int levels : {kMaximumJsonNesting + 1, 1000000}) {
    const DataCommand command(CommandNestedTo(levels));
    EXPECT_FALSE(command.IsValid()) << levels;
    EXPECT_EQ(command.GetName(), "INVALID");
  }
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error),
            std::vector<std::string>(2, "The parameters are nested too deeply"));
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(DataCommandTest, ParametersReadAsVariants) {
  const DataCommand command(
      R"({"name":"A","id":1,"parameters":{"mixed":[1,2.5,3],"doubles":[2.5,1],"none":[],"big":4294967295,)"
      R"("huge":5000000000,"null":null,"flag":true,"text":"t","names":["a",1,"b"],"object":{}}})");
  ASSERT_TRUE(command.IsValid());
  EXPECT_EQ(command.GetParameter("mixed"), ValueVariant(std::vector<int>{1, 3}));
  EXPECT_EQ(command.GetParameter("doubles"), ValueVariant(std::vector<double>{2.5}));
  EXPECT_EQ(command.GetParameter("none"), ValueVariant(empty_vector{}));
  EXPECT_EQ(command.GetParameter("big"), ValueVariant(4294967295u));
  EXPECT_EQ(command.GetParameter("flag"), ValueVariant(true));
  EXPECT_EQ(command.GetParameter("text"), ValueVariant(std::string("t")));
  EXPECT_EQ(command.GetParameter("names"), ValueVariant(std::vector<std::string>{"a", "b"}));
  for (const char* undefined : {"huge", "null", "object", "missing"}) {
    EXPECT_TRUE(command.GetParameter(undefined).IsUndefined()) << undefined;
  }
}

TEST(DataCommandTest, TypedParameterReadsAcceptOnlyTheirJsonKind) {
  const DataCommand command(
      R"({"name":"A","id":1,"parameters":{"three":3,"half":3.5,"text":"3","huge":5000000000,"list":[4,"x",5]}})");
  double number = -1;
  EXPECT_TRUE(command.GetParameter("three", number));
  EXPECT_EQ(number, 3.0);
  EXPECT_TRUE(command.GetParameter("half", number));
  EXPECT_EQ(number, 3.5);
  EXPECT_FALSE(command.GetParameter("text", number));
  EXPECT_FALSE(command.GetParameter("huge", number));
  std::int32_t integer = -1;
  EXPECT_FALSE(command.GetParameter("half", integer));
  EXPECT_EQ(integer, -1);
  std::uint32_t unsignedInteger = 0;
  EXPECT_TRUE(command.GetParameter("three", unsignedInteger));
  std::vector<std::int32_t> list{1};
  EXPECT_TRUE(command.GetParameter("list", list));
  EXPECT_EQ(list, (std::vector<std::int32_t>{1, 4, 5}));
  std::string text;
  EXPECT_TRUE(command.GetParameter("text", text));
  EXPECT_EQ(text, "3");
}

TEST(DataCommandTest, BuiltCommandWritesItsJsonAndReplacesParameters) {
  DataCommand command("SetData", 12, "Volume");
  command.AddParameter("data", 0.25);
  command.AddParameter("data", 0.5);
  command.AddParameter("color", velmor::Color{1.0, 0.5, 0.0, 1.0});
  command.AddParameter("unsigned list", std::vector<unsigned>{1});
  EXPECT_EQ(command.ToJson(),
            R"({"id":12,"object_type":"Volume","name":"SetData","parameters":{"data":0.5,"color":"#ff7f00ff",)"
            R"("unsigned list":null}})");
  const DataCommand byEndpoint("Play", std::string("application"), "application");
  EXPECT_EQ(byEndpoint.ToJson(), R"({"endpoint":"application","object_type":"application","name":"Play","parameters":{}})");
  LogCapture log;
  EXPECT_EQ(byEndpoint.GetId(), -1);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "The address type is not an ID!"));
}

TEST(DataCommandTest, CreatesGroupsFromParameters) {
  testing::TestSerialization serialization;
  testing::TestFactory factory;
  factory.refusedKey = "refused";
  DataCommand command("InsertChildGroup", 1, "core");
  command.AddParameter("empty", std::string("{}"));
  command.AddParameter("track", std::string(R"({"track":{"Name":"x"},"other":1})"));
  command.AddParameter("refused", std::string(R"({"refused":{}})"));
  command.AddParameter("broken", std::string("{"));
  LogCapture log;

  auto group = command.CreateGroupFromParameter("track", serialization, factory);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetName(), "track");
  ASSERT_EQ(serialization.deserialized.size(), 1u);
  EXPECT_EQ(serialization.deserialized[0].second, R"({"track":{"Name":"x"},"other":1})");

  EXPECT_EQ(command.CreateGroupFromParameter("empty", serialization, factory), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "No type field in data group properties!"));
  EXPECT_EQ(command.CreateGroupFromParameter("missing", serialization, factory), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "No data group with that parameter name!"));
  EXPECT_EQ(command.CreateGroupFromParameter("refused", serialization, factory), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Could not create a group of the given type!"));
  EXPECT_EQ(command.CreateGroupFromParameter("broken", serialization, factory), nullptr);
  EXPECT_EQ(factory.requested, (std::vector<std::string>{"track", "refused"}));
}

TEST(CommandResponseTest, WritesJsonAndAnswers) {
  const CommandResponse notFound{CommandResponse::COMMAND_NOT_FOUND, "Cannot find command!", -1};
  EXPECT_EQ(notFound.ToJson(), R"({"type":"COMMAND_NOT_FOUND","error":"Cannot find command!","execution_time":-1})");
  EXPECT_EQ((ResponseToRequest{9, CommandResponse{CommandResponse::SUCCESS, "", 2}}.ToString()),
            "ResponseToRequestID:9\n{\"type\":\"SUCCESS\",\"error\":\"\",\"execution_time\":2}");

  LogCapture log;
  ErrorHookRecorder hook;
  EXPECT_EQ(CommandResponse::TypeToString(static_cast<CommandResponse::Type>(7)), "");
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Unrecognized command response type"));
  const CommandResponse invalid = CommandResponse::InvalidCommand("bad index");
  EXPECT_EQ(invalid.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(invalid.executionTime, 0);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Command response error (code 1): bad index"));
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(SmallJsonDocumentTest, NotesHeapChunksOnlyWhenTheChannelIsVerbose) {
  const auto grow = [] {
    SmallJsonDocument document;
    document.Get().AddMember("text", MakeJsonString(std::string(5000, 'x'), document.GetAllocator()),
                             document.GetAllocator());
  };
  const auto small = [] {
    SmallJsonDocument document;
    document.Get().AddMember("text", MakeJsonString(std::string(3000, 'x'), document.GetAllocator()),
                             document.GetAllocator());
  };
  LogCapture log;
  grow();
  EXPECT_TRUE(log.Messages(channel::Data).empty());
  logging::channel::Data.SetVerbose(true);
  small();
  EXPECT_TRUE(log.Messages(channel::Data).empty());
  grow();
  logging::channel::Data.SetVerbose(false);
  EXPECT_EQ(log.Messages(channel::Data), std::vector<std::string>{"Additional allocation required for SmallJsonDocument."});
}

TEST(ValueVariantTest, UndefinedByDefaultAndCopiesIndependently) {
  ValueVariant undefined;
  EXPECT_TRUE(undefined.IsUndefined());
  EXPECT_EQ(undefined.Get<int>(), nullptr);
  ValueVariant list(std::vector<std::string>{"a"});
  ValueVariant copy = list;
  copy.Get<std::vector<std::string>>()->push_back("b");
  EXPECT_EQ(list.Get<std::vector<std::string>>()->size(), 1u);
  EXPECT_EQ(list.GetTypeHash(), typeid(std::vector<std::string>).hash_code());
  EXPECT_NE(ValueVariant(1).GetTypeHash(), ValueVariant(1u).GetTypeHash());
}

}  // namespace
}  // namespace velmor::data
