#pragma once

#include "velmor/control/Deck.h"

namespace velmor::control {

// Receives controller feedback: which lights of a control surface are lit. Every event does
// nothing unless a processor overrides it. Called with the dispatcher's lock held, on the
// thread that raised the event.
class OutputEventProcessor {
 public:
  virtual ~OutputEventProcessor() = default;

  virtual void Play(Deck, bool /*on*/) {}
  virtual void Cue(Deck, bool /*on*/) {}
  virtual void Slip(Deck, bool /*on*/) {}
  virtual void Autoloop(Deck, bool /*on*/) {}
  virtual void LoopHalve(Deck, bool /*lit*/) {}
  virtual void LoopDouble(Deck, bool /*lit*/) {}
  virtual void LoopHalveShift(Deck, bool /*lit*/) {}
  virtual void LoopDoubleShift(Deck, bool /*lit*/) {}
  virtual void PreviousTrack(bool /*on*/) {}
  virtual void BeatSync(bool /*on*/) {}
};

}  // namespace velmor::control
