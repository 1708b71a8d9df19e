#include "velmor/data/DataRegistry.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::MakeGroup;
using testing::TestValue;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

constexpr const char* kAbsentTarget =
    "Trying to process a command on a Data object that doesn't exist or has been removed from the registry";

// core > application (with a "Play" command and a "Volume" value).
class RegistryFixture : public ::testing::Test {
 protected:
  RegistryFixture() {
    application = tree.core->AddChild(MakeGroup("application", {{"project", DataGroup::Cardinality::One}}));
    application->AddCommand("Play", {"Start playing", [this](const DataCommand& command, const CallerID&) {
                                       ++plays;
                                       if (command.HasParameter("fail")) return CommandResponse::InvalidCommand("no");
                                       return CommandResponse{};
                                     }});
    application->RegisterValue(std::make_unique<TestValue>("Volume"));
  }

  bool Run(const std::string& json) { return tree.registry.ProcessCommand(DataCommand(json), caller); }

  testing::TreeFixture tree;
  DataGroup* application = nullptr;
  CallerID caller;
  int plays = 0;
};

TEST_F(RegistryFixture, DispatchesByIdentifierAndByEndpoint) {
  EXPECT_TRUE(Run(R"({"name":"Play","id":)" + std::to_string(application->GetId()) + R"(,"parameters":{}})"));
  EXPECT_TRUE(Run(R"({"name":"Play","endpoint":"application","parameters":{}})"));
  EXPECT_EQ(plays, 2);
  EXPECT_EQ(tree.registry.FindByEndpoint("application"), application);
  EXPECT_EQ(tree.registry.FindByEndpoint("core.application"), application);
  EXPECT_EQ(tree.registry.FindByEndpoint("core.application.Volume"), application->GetValue("Volume"));
  EXPECT_EQ(tree.registry.Find(application->GetId()), application);
  EXPECT_EQ(tree.registry.Find(Id()), nullptr);
}

struct Unresolved {
  std::string json;
  std::string error;
};

TEST_F(RegistryFixture, UnresolvedTargetsAreEndpointNotFound) {
  const std::vector<Unresolved> cases = {
      {R"({"name":"Play","endpoint":"core.application","parameters":{"RequestID":1}})", kAbsentTarget},
      {R"({"name":"Play","id":1234567,"parameters":{"RequestID":2}})", kAbsentTarget},
      {R"({"name":"Play","id":-5,"parameters":{"RequestID":3}})", "Invalid data ID"},
  };
  for (const auto& [json, error] : cases) {
    LogCapture log;
    ErrorHookRecorder hook;
    EXPECT_FALSE(Run(json)) << json;
    EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, error)) << json;
    EXPECT_EQ(hook.Calls(), 1);
    const auto answers = tree.TakeOutgoing();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(answers[0].find("{\"type\":\"ENDPOINT_NOT_FOUND\",\"error\":\"" + error + "\",\"execution_time\":-1}"),
              std::string::npos)
        << answers[0];
  }
  EXPECT_EQ(plays, 0);
}

TEST_F(RegistryFixture, RequestsAreAnsweredAndTagLaterChangeMessages) {
  tree.registry.SetChangeMessagesWanted(true);
  DataCommand before("DidSetData", 5, "Volume");
  tree.registry.SendChangeMessage(before);
  EXPECT_EQ(tree.TakeOutgoing(), std::vector<std::string>{R"({"id":5,"object_type":"Volume","name":"DidSetData","parameters":{}})"});

  // Neither a fraction nor a text is a request identifier.
  EXPECT_TRUE(Run(R"({"name":"Play","endpoint":"application","parameters":{"RequestID":9.5}})"));
  EXPECT_TRUE(Run(R"({"name":"Play","endpoint":"application","parameters":{"RequestID":"9"}})"));
  EXPECT_TRUE(tree.TakeOutgoing().empty());

  EXPECT_FALSE(Run(R"({"name":"Play","endpoint":"application","parameters":{"RequestID":9,"fail":1}})"));
  const auto answers = tree.TakeOutgoing();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].starts_with("ResponseToRequestID:9\n{\"type\":\"INVALID_COMMAND\",\"error\":\"no\",\"execution_time\":"))
      << answers[0];

  DataCommand after("DidSetData", 5, "Volume");
  after.AddParameter("data", 0.75);
  tree.registry.SendChangeMessage(after);
  EXPECT_EQ(tree.TakeOutgoing(), std::vector<std::string>{
                                     R"({"id":5,"object_type":"Volume","name":"DidSetData","parameters":)"
                                     R"({"data":0.75,"ResponseToRequestID":0}})"});
}

TEST_F(RegistryFixture, EndResponseAndInvalidCommands) {
  EXPECT_TRUE(Run(R"({"name":"EndResponse","id":1234567,"parameters":{"RequestID":4}})"));
  EXPECT_TRUE(tree.TakeOutgoing().empty());
  LogCapture log;
  EXPECT_FALSE(Run("{"));
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Invalid message"));
}

TEST_F(RegistryFixture, ChangeMessagesFlowOnlyWhileWantedAndQueued) {
  EXPECT_FALSE(tree.registry.AcceptsChangeMessages());
  LogCapture log;
  ErrorHookRecorder hook;
  DataCommand message("DidSetData", 5, "Volume");
  tree.registry.SendChangeMessage(message);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "You shouldn't be sending change messages to a registry that doesn't want them!"));
  EXPECT_EQ(hook.Calls(), 1);
  tree.registry.SetChangeMessagesWanted(true);
  EXPECT_TRUE(tree.registry.AcceptsChangeMessages());
  tree.registry.SetMessageQueue(nullptr);
  EXPECT_FALSE(tree.registry.AcceptsChangeMessages());
  EXPECT_TRUE(tree.TakeOutgoing().empty());
}

TEST(DataRegistryTest, TakenIdentifierIsRefusedAndTheRefusedNodeCannotUnregisterTheFirst) {
  DataRegistry registry("scratch");
  TestValue first("First");
  first.SetRegistry(&registry);
  LogCapture log;
  ErrorHookRecorder hook;
  {
    TestValue second("Second");
    second.SetId(first.GetId());
    second.SetRegistry(&registry);
    EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                             "Desired ID (" + std::to_string(first.GetId()) + ") for Second has already been taken by First!"));
    EXPECT_EQ(second.GetRegistry(), nullptr);
  }
  EXPECT_EQ(registry.Find(first.GetId()), &first);
  TestValue impostor("Impostor");
  impostor.SetId(first.GetId());
  registry.Unregister(impostor);
  EXPECT_EQ(registry.Find(first.GetId()), &first);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "No data located at this ID!"));
  first.SetRegistry(nullptr);
  EXPECT_EQ(registry.Find(first.GetId()), nullptr);
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(DataRegistryTest, NodeWithTheInvalidIdentifierLeavesNoEntryBehind) {
  DataRegistry registry("scratch");
  LogCapture log;
  {
    TestValue value("Unnamed");
    value.SetId(Data::INVALID_ID);
    value.SetRegistry(&registry);
    EXPECT_EQ(registry.Find(Data::INVALID_ID), &value);
  }
  EXPECT_EQ(registry.Find(Data::INVALID_ID), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(DataRegistryTest, DebugDumpListsNodesByIdentifier) {
  DataRegistry registry("tidewheel");
  testing::CoreDataGroup core;
  auto application = MakeGroup("application", {});
  application->SetId(5);
  auto volume = std::make_unique<TestValue>("Volume");
  volume->SetId(7);
  application->RegisterValue(std::move(volume));
  core.AddChild(std::move(application));
  core.SetRegistry(&registry);
  EXPECT_EQ(registry.GetDebugDump(),
            "Registry: \n(0)\tDataGroup\tcore\n(5)\tDataGroup\tapplication\n(7)\tDataValue\tVolume\n\n\n");
}

TEST(DataRegistryTest, RegistryDyingBeforeItsNodesLogsOnceAndLetsThemGo) {
  TestValue value("Orphan");
  LogCapture log;
  ErrorHookRecorder hook;
  {
    DataRegistry registry("scratch");
    value.SetRegistry(&registry);
  }
  EXPECT_EQ(log.Messages(channel::Data),
            std::vector<std::string>{"You've still got data registered!  Check debug_dump variable for the list."});
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_EQ(value.GetRegistry(), nullptr);
}

TEST(DataRegistryTest, EndpointLookupWithoutCoreGroup) {
  DataRegistry registry("empty");
  LogCapture log;
  EXPECT_EQ(registry.FindByEndpoint("application"), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Core data group not found in registry!"));
  CallerID caller;
  EXPECT_FALSE(registry.ProcessCommand(DataCommand("Play", std::string("application"), ""), caller));
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Core data group not found in registry"));
}

}  // namespace
}  // namespace velmor::data
