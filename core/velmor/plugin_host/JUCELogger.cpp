#include "velmor/plugin_host/JUCELogger.h"

#include "velmor/logging/Log.h"

namespace velmor::tidewheel {

JUCELogger::~JUCELogger() = default;

void JUCELogger::logMessage(const juce::String& message) {
  VELMOR_LOG_INFO(Plugins) << "JUCE: " << message.toStdString();
}

}  // namespace velmor::tidewheel
