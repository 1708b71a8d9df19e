#include "model/UsageEvents.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingUsageEvents.h"

namespace velmor::analytics {
namespace {

using testing::Event;
using testing::RecordingUsageEvents;

class UsageEventsTest : public ::testing::Test {
 protected:
  ~UsageEventsTest() override { SetUsageEvents(nullptr); }
};

TEST_F(UsageEventsTest, EventsReachTheInstalledReceiverOnly) {
  SendEvent(category::kSetup, "Before", "", kNoValue);
  auto first = std::make_shared<RecordingUsageEvents>();
  auto second = std::make_shared<RecordingUsageEvents>();
  SetUsageEvents(first);
  SendEvent(category::kConnection, "Connect MIDI Device", "Pads", kNoValue);
  SetUsageEvents(second);
  SendEvent(category::kProject, "Save Project", "Success", 0);
  SetUsageEvents(nullptr);
  SendEvent(category::kSetup, "After", "", 3);

  EXPECT_EQ(first->Events(), (std::vector<Event>{{"Connection", "Connect MIDI Device", "Pads", kNoValue}}));
  EXPECT_EQ(second->Events(), (std::vector<Event>{{"Project", "Save Project", "Success", 0}}));
}

// Tells when a send has begun, holds it until released, and notes its own end after it.
class HeldUsageEvents : public UsageEvents {
 public:
  HeldUsageEvents(std::promise<void>& entered, std::shared_future<void> release, std::vector<std::string>& log)
      : entered_(entered), release_(std::move(release)), log_(log) {}
  ~HeldUsageEvents() override { log_.push_back("destroyed"); }

  void SendEvent(const std::string&, const std::string& action, const std::string&, std::int64_t) override {
    entered_.set_value();
    release_.wait();
    log_.push_back(action);
  }

 private:
  std::promise<void>& entered_;
  std::shared_future<void> release_;
  std::vector<std::string>& log_;
};

TEST_F(UsageEventsTest, ReceiverUninstalledDuringASendLivesUntilTheSendReturns) {
  std::promise<void> entered;
  std::promise<void> release;
  std::vector<std::string> log;  // written by one thread at a time, in the order the futures impose
  SetUsageEvents(std::make_shared<HeldUsageEvents>(entered, release.get_future().share(), log));

  std::thread sender([] { SendEvent("Exit", "sent", "", kNoValue); });
  entered.get_future().wait();
  SetUsageEvents(nullptr);  // shut-down: the installed reference was the only other one
  EXPECT_TRUE(log.empty());
  release.set_value();
  sender.join();

  EXPECT_EQ(log, (std::vector<std::string>{"sent", "destroyed"}));
}

}  // namespace
}  // namespace velmor::analytics
