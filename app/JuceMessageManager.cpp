#include "app/JuceMessageManager.h"

#include <juce_events/juce_events.h>

namespace juce {
// JUCE's Linux message loop step, defined in juce_events; JUCE's headers do not declare it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace velmor::tidewheel {
namespace {

// One tick runs at most this many rounds, so that messages that keep posting new ones cannot
// hold the main loop; the rest run on the next tick.
constexpr int kMaximumRoundsPerTick = 64;

}  // namespace

JuceMessageManager::JuceMessageManager() { juce::MessageManager::getInstance(); }

JuceMessageManager::~JuceMessageManager() {
  juce::MessageManager::deleteInstance();
  juce::DeletedAtShutdown::deleteAll();
}

void DispatchJuceMessages() {
  for (int round = 0; round < kMaximumRoundsPerTick && juce::dispatchNextMessageOnSystemQueue(true); ++round) {
  }
}

}  // namespace velmor::tidewheel
