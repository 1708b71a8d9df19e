#include "velmor/data/ClientMessageProcessor.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::MakeGroup;
using velmor::testing::LogCapture;

// What the model does: a tree in a registry whose outgoing queue goes to clients, and a
// processor that runs what clients send.
class AutomationFixture : public ::testing::Test {
 protected:
  AutomationFixture() : processor(tree.registry) {
    tree.AttachSerialization();
    tree.registry.SetChangeMessagesWanted(true);
    application = tree.core->AddChild(MakeGroup("application", {{"track", DataGroup::Cardinality::Many}}));
    application->AddCommand("AddTrack", {"Adds a track", [this](const DataCommand&, const CallerID& caller) {
                                           application->AddChildFromCaller(MakeGroup("track"), &caller);
                                           return CommandResponse{};
                                         }});
    processor.SetClientMessageList(&inbound);
    tree.TakeOutgoing();
  }

  testing::TreeFixture tree;
  thread::MessageQueue inbound;
  ClientMessageProcessor processor;
  DataGroup* application = nullptr;
};

TEST_F(AutomationFixture, ClientCommandsRunAndTheirAnswersAndChangesComeBack) {
  const std::string app = std::to_string(application->GetId());
  inbound.Push(R"({"name":"AddTrack","endpoint":"application","parameters":{"RequestID":9}})");
  inbound.Push("{");
  inbound.Push(R"({"name":"AddTrack","id":)" + app + R"(,"parameters":{}})");
  LogCapture log;
  processor.ProcessMessages();
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Invalid message"));

  const auto outgoing = tree.TakeOutgoing();
  ASSERT_EQ(outgoing.size(), 3u);
  const std::string firstTrack = std::to_string(application->GetChild("track", 0)->GetId());
  const std::string secondTrack = std::to_string(application->GetChild("track", 1)->GetId());
  EXPECT_EQ(outgoing[0], R"({"id":)" + app + R"(,"object_type":"application","name":"DidInsertChildGroup",)"
                         R"("parameters":{"index":0,"data":"{\"track\":)" + firstTrack + R"(}","ResponseToRequestID":9}})");
  EXPECT_TRUE(outgoing[1].starts_with("ResponseToRequestID:9\n{\"type\":\"SUCCESS\",\"error\":\"\",\"execution_time\":"))
      << outgoing[1];
  EXPECT_EQ(outgoing[2], R"({"id":)" + app + R"(,"object_type":"application","name":"DidInsertChildGroup",)"
                         R"("parameters":{"index":1,"data":"{\"track\":)" + secondTrack + R"(}","ResponseToRequestID":0}})");
}

TEST_F(AutomationFixture, WatchingIsExclusiveAndEndsWithTheProcessor) {
  thread::MessageQueue other;
  LogCapture log;
  processor.SetClientMessageList(&other);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "Client message list to watch already set!"));
  int heard = 0;
  other.SetCallback([&heard](const std::string&) { ++heard; });
  processor.SetClientMessageList(nullptr);
  other.Push("x");
  EXPECT_EQ(heard, 0);
  processor.ProcessMessages();  // watching nothing
}

}  // namespace
}  // namespace velmor::data
