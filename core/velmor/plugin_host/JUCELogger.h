#pragma once

#include <juce_core/juce_core.h>

namespace velmor::tidewheel {

// Carries JUCE's own log messages into the program log on the "Plugins" channel.
class JUCELogger : public juce::Logger {
 public:
  ~JUCELogger() override;
  void logMessage(const juce::String& message) override;
};

}  // namespace velmor::tidewheel
