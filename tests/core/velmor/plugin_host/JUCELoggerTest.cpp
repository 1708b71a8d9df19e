#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "velmor/plugin_host/JUCELogger.h"

namespace velmor::tidewheel {
namespace {

TEST(JUCELogger, CarriesJuceMessagesOntoThePluginsChannel) {
  testing::LogCapture capture;
  JUCELogger logger;
  juce::Logger::setCurrentLogger(&logger);
  juce::Logger::writeToLog(juce::String::fromUTF8("Gerät geöffnet"));
  juce::Logger::setCurrentLogger(nullptr);
  EXPECT_TRUE(capture.Contains(logging::channel::Plugins, logging::Severity::Info, "JUCE: Gerät geöffnet"));
}

}  // namespace
}  // namespace velmor::tidewheel
