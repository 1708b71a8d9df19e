#include "velmor/thread/MessageQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::thread {
namespace {

using logging::Severity;
namespace channel = logging::channel;

std::vector<std::string> Drain(MessageQueue& queue) {
  std::vector<std::string> texts;
  queue.Process([&texts](const std::string& text) { texts.push_back(text); });
  return texts;
}

TEST(MessageQueueTest, HandsOutTextsInPushOrderOnce) {
  MessageQueue queue;
  queue.Push("a");
  queue.Push("b");
  queue.Push("c");
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Drain(queue).empty());
}

TEST(MessageQueueTest, TextPushedByHandlerWaitsForNextRunWithoutError) {
  testing::LogCapture log;
  MessageQueue queue;
  queue.Push("first");
  std::vector<std::string> seen;
  queue.Process([&](const std::string& text) {
    seen.push_back(text);
    if (text == "first") queue.Push("second");
  });
  EXPECT_EQ(seen, std::vector<std::string>{"first"});
  EXPECT_EQ(Drain(queue), std::vector<std::string>{"second"});
  EXPECT_TRUE(log.Messages(channel::Thread).empty());
}

TEST(MessageQueueTest, CallbackHearsEveryPushAndCanBeRemoved) {
  MessageQueue queue;
  std::vector<std::string> heard;
  queue.SetCallback([&heard](const std::string& text) { heard.push_back(text); });
  queue.Push("x");
  queue.SetCallback({});
  queue.Push("y");
  EXPECT_EQ(heard, std::vector<std::string>{"x"});
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"x", "y"}));
}

TEST(MessageQueueTest, RunAfterAThrowingHandlerLogsAndKeepsLeftOversInOrder) {
  testing::LogCapture log;
  MessageQueue queue;
  queue.Push("bad");
  queue.Push("left");
  EXPECT_THROW(queue.Process([](const std::string& text) {
                 if (text == "bad") throw std::runtime_error("handler failed");
               }),
               std::runtime_error);
  queue.Push("new");
  EXPECT_EQ(Drain(queue), std::vector<std::string>{"new"});
  EXPECT_TRUE(log.Contains(channel::Thread, Severity::Error, "Process message queue is expected to be empty"));
  queue.Push("later");
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"left", "later"}));
}

TEST(MessageQueueTest, BoundedQueueRefusesTextsPastItsBoundUntilTheyAreTaken) {
  // Room for two texts of three bytes.
  MessageQueue queue(2 * (3 + MessageQueue::kEntryBytes));
  std::vector<std::string> heard;
  queue.SetCallback([&heard](const std::string& text) { heard.push_back(text); });
  EXPECT_TRUE(queue.Push("abc"));
  EXPECT_TRUE(queue.Push("def"));
  EXPECT_FALSE(queue.Push(""));
  EXPECT_EQ(heard, (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"abc", "def"}));

  // Texts left over by a throwing handler wait again and count against the bound.
  EXPECT_TRUE(queue.Push("bad"));
  EXPECT_TRUE(queue.Push("old"));
  EXPECT_THROW(queue.Process([](const std::string&) { throw std::runtime_error("handler failed"); }),
               std::runtime_error);
  testing::LogCapture log;
  EXPECT_TRUE(Drain(queue).empty());
  EXPECT_TRUE(queue.Push("new"));
  EXPECT_FALSE(queue.Push("one"));
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"old", "new"}));
}

TEST(MessageQueueTest, PushesFromManyThreadsAllArrive) {
  MessageQueue queue;
  int calls = 0;
  queue.SetCallback([&calls](const std::string&) { ++calls; });  // serialised by the callback lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < 250; ++i) queue.Push(std::to_string(t));
    });
  }
  std::size_t received = 0;
  while (received < 1000) received += Drain(queue).size();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(received, 1000u);
  EXPECT_EQ(calls, 1000);
}

}  // namespace
}  // namespace velmor::thread
