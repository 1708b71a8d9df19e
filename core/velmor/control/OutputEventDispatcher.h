#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "velmor/control/OutputEventProcessor.h"

namespace velmor::control {

// The fan-out of controller feedback. It keeps the current state of the lights that hold a
// state (play, cue, slip and autoloop per deck; previous track and beat sync) and passes a
// change on to every registered processor only when it differs from that state; the momentary
// loop lights always pass. A processor added late is shown the current state, and one removed
// has its lit lights switched off. Each event is logged on the "Control" channel when that
// channel is verbose. Any thread; processors are not owned and must be removed before they go.
class OutputEventDispatcher final : public OutputEventProcessor {
 public:
  OutputEventDispatcher() = default;
  OutputEventDispatcher(const OutputEventDispatcher&) = delete;
  OutputEventDispatcher& operator=(const OutputEventDispatcher&) = delete;

  // Adds the processor once and plays the lit lights of the current state to it.
  void AddProcessor(OutputEventProcessor* processor);
  // Switches the processor's lit lights off and removes it; unknown pointers are ignored.
  void RemoveProcessor(OutputEventProcessor* processor);

  void Play(Deck deck, bool on) override;
  void Cue(Deck deck, bool on) override;
  void Slip(Deck deck, bool on) override;
  void Autoloop(Deck deck, bool on) override;
  void LoopHalve(Deck deck, bool lit) override;
  void LoopDouble(Deck deck, bool lit) override;
  void LoopHalveShift(Deck deck, bool lit) override;
  void LoopDoubleShift(Deck deck, bool lit) override;
  void PreviousTrack(bool on) override;
  void BeatSync(bool on) override;

 private:
  using DeckEvent = void (OutputEventProcessor::*)(Deck, bool);
  using GlobalEvent = void (OutputEventProcessor::*)(bool);

  // The kept state of one deck; a deck value other than Left and Right has none.
  struct DeckState {
    bool play = false;
    bool cue = false;
    bool slip = false;
    bool autoloop = false;
  };

  // Stores the value in `state` and forwards it when it changed.
  void ChangeDeck(bool DeckState::*light, DeckEvent event, Deck deck, bool on);
  void ChangeGlobal(bool& state, GlobalEvent event, bool on);
  void Forward(DeckEvent event, Deck deck, bool on);
  // Plays every lit light, as `on`, to the processor.
  void PlayLit(OutputEventProcessor& processor, bool on) const;

  std::array<DeckState, 2> decks_{};
  bool previousTrack_ = false;
  bool beatSync_ = false;
  std::vector<OutputEventProcessor*> processors_;
  std::recursive_mutex mutex_;
};

}  // namespace velmor::control
