#include "velmor/data/Data.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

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

TEST(DataTest, IdentifiersGrowAndRestoredOnesRaiseTheCounter) {
  TestValue first("A");
  TestValue second("B");
  EXPECT_EQ(second.GetId(), first.GetId() + 1);
  TestValue restored("C");
  restored.SetId(first.GetId() + 500);
  EXPECT_EQ(restored.GetId(), first.GetId() + 500);
  TestValue next("D");
  EXPECT_EQ(next.GetId(), first.GetId() + 501);
}

TEST(DataTest, NodesMadeOnSeveralThreadsGetDistinctIdentifiers) {
  // Scratch registries, with their nodes, may be built on threads other than the main one.
  std::vector<std::vector<std::int32_t>> ids(4);
  std::vector<std::thread> threads;
  for (auto& list : ids) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 500; ++i) list.push_back(TestValue("Scratch").GetId());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::int32_t> distinct;
  for (const auto& list : ids) distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), 2000u);
}

TEST(DataTest, SetIdRefusesBadIdentifiers) {
  LogCapture log;
  ErrorHookRecorder hook;
  TestValue value("A");
  value.SetId(-1);
  EXPECT_EQ(value.GetId(), Data::INVALID_ID);
  EXPECT_TRUE(log.Lines().empty());
  value.SetId(-2);
  EXPECT_EQ(value.GetId(), Data::INVALID_ID);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Invalid ID! ID must be positive value or Data::INVALID_ID"));
  // Identifiers read from text near the top of the range would exhaust the counter.
  value.SetId(2147483647);
  EXPECT_EQ(value.GetId(), Data::INVALID_ID);
  TestValue next("B");
  EXPECT_LT(next.GetId(), 2000000000);
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(DataTest, SetIdWhileRegisteredKeepsTheIdButRaisesTheCounter) {
  DataRegistry registry("scratch");
  TestValue value("A");
  value.SetRegistry(&registry);
  const std::int32_t id = value.GetId();
  LogCapture log;
  value.SetId(id + 1000);
  EXPECT_EQ(value.GetId(), id);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "Tried to set the ID of a data object that was already in a registry."));
  TestValue next("B");
  EXPECT_EQ(next.GetId(), id + 1001);
}

TEST(DataTest, EndpointsOfValuesFollowTheirGroups) {
  testing::CoreDataGroup core;
  DataGroup* application = core.AddChild(MakeGroup("application", {}));
  ASSERT_NE(application, nullptr);
  application->RegisterValue(std::make_unique<TestValue>("Name"));
  const DataValueBase* name = application->GetValue("Name");
  EXPECT_EQ(name->GetEndpointString(), "core.application.Name");
  EXPECT_EQ(name->GetEndpoint(application), std::optional<std::string>("Name"));
  auto stranger = MakeGroup("stranger");
  EXPECT_EQ(name->GetEndpoint(stranger.get()), std::nullopt);
}

// A node with commands, in a registry with an undo list.
class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture() : actions(tree.EnableUndo()) { node = tree.core->AddChild(MakeGroup("application", {})); }

  // The title of the open action that takes the node's changes, or "-" when none does.
  std::string OpenTitle() {
    const ActionList::Action* action = actions.FindOpenAction(actions.FindActionAllowingData(node->GetId()));
    return action == nullptr ? "-" : action->title + (action->allowAllChanges ? " (all)" : "");
  }
  // A handler that notes the open action's title.
  Data::Handler Noting(std::vector<std::string>& titles) {
    return [this, &titles](const DataCommand&, const CallerID&) {
      titles.push_back(OpenTitle());
      return CommandResponse{};
    };
  }

  testing::TreeFixture tree;
  ActionList& actions;
  DataGroup* node = nullptr;
  CallerID caller;
};

TEST_F(CommandFixture, CommandIsLoggedTimedAndRunInsideItsOwnAction) {
  const CallerID* seenCaller = nullptr;
  std::string seenTitle;
  node->AddCommand("Play", {"Start playing", [&](const DataCommand&, const CallerID& c) {
                              seenCaller = &c;
                              seenTitle = OpenTitle();
                              return CommandResponse{};
                            }});
  node->AddCommand("Play", {"Ignored", [](const DataCommand&, const CallerID&) {
                              return CommandResponse::InvalidCommand("second handler");
                            }});
  DataCommand command("Play", node->GetId(), "application");
  command.AddParameter("speed", 2);
  LogCapture log;
  const CommandResponse response = node->ProcessCommand(command, caller);
  EXPECT_EQ(response.type, CommandResponse::SUCCESS);
  EXPECT_EQ(response.executionTime, 0);
  EXPECT_EQ(seenCaller, &caller);
  EXPECT_EQ(log.Messages(channel::Data),
            (std::vector<std::string>{"Process command: Play {\"speed\":2}", "Finished command: Play (0 ms)"}));
  EXPECT_EQ(seenTitle, "Play (all)");
  // The action took no change: ended and gone.
  EXPECT_EQ(OpenTitle(), "-");
  EXPECT_EQ(actions.GetHistorySize(), 0u);

  log.Clear();
  command.SetParameterLoggingEnabled(false);
  node->ProcessCommand(command, caller);
  EXPECT_EQ(log.Messages(channel::Data).front(), "Process command: Play");
}

TEST_F(CommandFixture, LoggedCommandIsCutAfter1024BytesBetweenCharacters) {
  node->AddCommand("Play", {"Start playing", [](const DataCommand&, const CallerID&) { return CommandResponse{}; }});
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\u00e9";
  DataCommand command("Play", node->GetId(), "application");
  command.AddParameter("t", text);
  LogCapture log;
  node->ProcessCommand(command, caller);
  // "Play {"t":"" takes 11 bytes, so byte 1024 is the second one of a character.
  EXPECT_EQ(log.Messages(channel::Data).front(), "Process command: Play {\"t\":\"" + text.substr(0, 1012) + "\u2026");
}

TEST_F(CommandFixture, UndoActionRules) {
  std::vector<std::string> titles;
  node->AddCommand("SetData", {"Set a data value", Noting(titles)});
  node->AddCommand("DidSetData", {"Set a data value", Noting(titles)});
  node->AddCommand("Solo", {"Solo a deck", "id-command-deck-solo", Noting(titles)});
  node->ProcessCommand(DataCommand("SetData", node->GetId(), ""), caller);
  node->ProcessCommand(DataCommand("DidSetData", node->GetId(), ""), caller);
  node->ProcessCommand(DataCommand("Solo", node->GetId(), ""), caller);
  // An open action that already takes the node's changes is used as it is.
  const int outer = actions.BeginAction("outer");
  actions.SetAllowedDataIds(outer, {node->GetId()});
  node->ProcessCommand(DataCommand("Solo", node->GetId(), ""), caller);
  actions.EndAction(outer);
  {
    const ActionList::ScopedSuspend suspend(&actions);
    node->ProcessCommand(DataCommand("Solo", node->GetId(), ""), caller);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"-", "DidSetData (all)", "id-command-deck-solo (all)", "outer", "-"}));
}

TEST_F(CommandFixture, UnknownCommandIsNotFoundWithoutAction) {
  LogCapture log;
  ErrorHookRecorder hook;
  const CommandResponse response = node->ProcessCommand(DataCommand("Fly", node->GetId(), ""), caller);
  EXPECT_EQ(response.type, CommandResponse::COMMAND_NOT_FOUND);
  EXPECT_EQ(response.error, "Cannot find command!");
  EXPECT_EQ(response.executionTime, -1);
  EXPECT_EQ(log.Messages(channel::Data),
            (std::vector<std::string>{"Process command: Fly {}",
                                      "The object that received the data command doesn't know how to process!"}));
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(CommandFixture, ThrowingHandlerIsAnsweredAndItsActionEnded) {
  std::string seenTitle;
  node->AddCommand("Crash", {"Fails", [&](const DataCommand&, const CallerID&) -> CommandResponse {
                               seenTitle = OpenTitle();
                               throw std::runtime_error("disk full");
                             }});
  LogCapture log;
  ErrorHookRecorder hook;
  const CommandResponse response = node->ProcessCommand(DataCommand("Crash", node->GetId(), ""), caller);
  EXPECT_EQ(response.type, CommandResponse::INVALID_COMMAND);
  EXPECT_EQ(response.error, "Command failed: disk full");
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "The command Crash failed: disk full"));
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_EQ(seenTitle, "Crash (all)");
  EXPECT_EQ(OpenTitle(), "-");
}

}  // namespace
}  // namespace velmor::data
