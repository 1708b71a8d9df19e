#include "velmor/device/MidiHotplugAgent.h"

#include <mutex>
#include <utility>

#include "velmor/device/MidiAlsaSequencer.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiScripted.h"
#include "velmor/logging/Log.h"

namespace velmor::device::midi {
namespace {

// The new callback is subscribed before the earlier one goes, so a repeated Start leaves one
// subscription and misses no change in between.
template <class Source>
void Resubscribe(Source& source, int& subscription, HotplugAgent::Callback callback) {
  source.Unsubscribe(std::exchange(subscription, source.Subscribe(std::move(callback))));
}

}  // namespace

HotplugAgentAlsa::~HotplugAgentAlsa() {
  Stop();
}

bool HotplugAgentAlsa::Start(Callback callback) {
  auto sequencer = AlsaSequencer::Get();
  if (!sequencer) {
    throw MidiError("HotplugAgentAlsa::Start(): Unable to open the ALSA sequencer for device notification",
                    MidiError::Type::SystemError);
  }
  sequencer_ = std::move(sequencer);
  // The port layer only prints its warning; say it once where the log keeps it.
  static std::once_flag reported;
  if (!sequencer_->HasRealTimeInput()) {
    std::call_once(reported, [] {
      VELMOR_LOG_WARNING(Device) << "MIDI input runs at normal priority: the system gave its thread no "
                                    "real-time priority.";
    });
  }
  Resubscribe(*sequencer_, subscription_, std::move(callback));
  SetRunning(true);
  return true;
}

void HotplugAgentAlsa::Stop() {
  if (sequencer_) {
    sequencer_->Unsubscribe(std::exchange(subscription_, 0));
  }
  SetRunning(false);
}

HotplugAgentScripted::~HotplugAgentScripted() {
  Stop();
}

bool HotplugAgentScripted::Start(Callback callback) {
  Resubscribe(ScriptedMidiPorts::Get(), subscription_, std::move(callback));
  SetRunning(true);
  return true;
}

void HotplugAgentScripted::Stop() {
  ScriptedMidiPorts::Get().Unsubscribe(std::exchange(subscription_, 0));
  SetRunning(false);
}

std::shared_ptr<HotplugAgent> CreateHotplugAgent(MidiApiId api) {
  if (api == MidiApiId::Scripted) {
    return std::make_shared<HotplugAgentScripted>();
  }
  return std::make_shared<HotplugAgentAlsa>();
}

}  // namespace velmor::device::midi
