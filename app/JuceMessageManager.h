#pragma once

namespace velmor::tidewheel {

// JUCE's message manager, made on the main thread, which is therefore also JUCE's message
// thread. Qt's event loop runs the main thread, so JUCE's own loop never does: the main loop
// calls DispatchJuceMessages on every tick to run what was posted to JUCE. Owned by the main.
class JuceMessageManager {
 public:
  JuceMessageManager();
  // Destroys the message manager, then JUCE's objects registered for deletion at shut-down.
  ~JuceMessageManager();
  JuceMessageManager(const JuceMessageManager&) = delete;
  JuceMessageManager& operator=(const JuceMessageManager&) = delete;
};

// Runs the messages and descriptor callbacks waiting on JUCE's queue, without waiting for more.
// Main thread, while a JuceMessageManager exists.
void DispatchJuceMessages();

}  // namespace velmor::tidewheel
