#include "app/JuceMessageManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace velmor::tidewheel {
namespace {

TEST(JuceMessageManagerTest, APostedMessageRunsWhenTheMainLoopDispatches) {
  JuceMessageManager manager;
  int runs = 0;
  ASSERT_TRUE(juce::MessageManager::callAsync([&runs] { ++runs; }));
  EXPECT_EQ(runs, 0);
  DispatchJuceMessages();
  EXPECT_EQ(runs, 1);
  DispatchJuceMessages();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace velmor::tidewheel
