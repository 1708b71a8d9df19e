#pragma once

#include "velmor/control/Deck.h"

namespace velmor::control {

// Receives control-surface input: on-screen pads, keys and buttons and attached controllers.
// Every event does nothing unless a processor overrides it; processors decide for themselves
// whether an event concerns them. Called on the producer's thread (GUI, MIDI input or
// controller timer), one event at a time through the dispatcher: return quickly and never wait
// for the main thread. Pad events' `absolute` is non-zero when the pad number counts from the
// deck's first pad and zero when it counts within the active bank of eight.
class InputEventProcessor {
 public:
  virtual ~InputEventProcessor() = default;

  virtual void ChannelStripParameterChange(TimeStamp, Deck, ChannelStripParameter, double /*value*/) {}
  virtual void ControlChange(TimeStamp, int /*control*/, double /*value*/) {}
  virtual void DeckParameter(TimeStamp, int /*parameter*/, double /*value*/) {}
  virtual void EffectBeatsMultiplierScroll(TimeStamp, Deck, bool /*increment*/) {}
  virtual void EffectBeatsMultiplierSelect(TimeStamp, Deck, double /*position*/) {}
  virtual void EffectSlotEnabledChange(TimeStamp, Deck, int /*slot*/, bool /*enabled*/) {}
  virtual void EffectSlotLevelChange(TimeStamp, Deck, int /*slot*/, double /*level*/) {}
  virtual void EffectSlotScroll(Deck, int /*slot*/, bool /*next*/) {}
  virtual void EffectSlotSelect(Deck, int /*slot*/, double /*position*/) {}
  virtual void WidgetCycle() {}
  virtual void Eject(Deck) {}
  virtual void KeyOn(TimeStamp, int /*key*/, Velocity) {}
  virtual void KeyOff(TimeStamp, int /*key*/, Velocity) {}
  virtual void Load(Deck) {}
  virtual void LibraryTreeSelect(bool /*forward*/) {}
  virtual void LibraryTreeForwardLoad(Deck) {}
  virtual void LibraryScroll(int /*clicks*/) {}
  virtual void LoopHalve(TimeStamp, Deck) {}
  virtual void LoopHalveShift(TimeStamp, Deck) {}
  virtual void LoopDouble(TimeStamp, Deck) {}
  virtual void LoopDoubleShift(TimeStamp, Deck) {}
  virtual void MusicalKeyReset(Deck) {}
  virtual void MusicalKeyShift(TimeStamp, Deck, bool /*up*/) {}
  virtual void MusicalKeySync(Deck) {}
  virtual void NoteOn(TimeStamp, int /*note*/, Velocity) {}
  virtual void NoteOff(TimeStamp, int /*note*/, Velocity) {}
  virtual void PadOn(TimeStamp, Deck, int /*pad*/, Velocity, int /*absolute*/) {}
  virtual void PadOnShift(Deck, int /*pad*/, Velocity, int /*absolute*/) {}
  virtual void PadOff(TimeStamp, Deck, int /*pad*/, Velocity, int /*absolute*/) {}
  virtual void PadOffShift(Deck, int /*pad*/, Velocity, int /*absolute*/) {}
  virtual void PadParameterChange(Deck, bool /*next*/) {}
  virtual void PadParameterChangeShift(Deck, bool /*next*/) {}
  virtual void PadReplace(Deck, int /*pad*/) {}
  virtual void PitchBendChange(TimeStamp, double /*value: -1 to +1*/) {}
  virtual void TempoChange(TimeStamp, Deck, double /*previous*/, double /*current*/) {}
  virtual void TempoChangeShift(TimeStamp, Deck, double /*previous*/, double /*current*/) {}
  virtual void TempoDouble(TimeStamp, Deck) {}
  virtual void TempoHalve(TimeStamp, Deck) {}
  virtual void TempoSync(Deck) {}
  virtual void PlatterScratchMode(Deck) {}
  virtual void Quantize(Deck) {}
  virtual void PreviousTrack() {}
  virtual void PlatterTouchBegin(Deck) {}
  virtual void PlatterTouchEnd(Deck) {}
  virtual void PlatterMove(Deck, double /*amount*/) {}
  virtual void Slip(Deck) {}
  virtual void PlayPause(Deck) {}
  virtual void Stutter(Deck) {}
  virtual void Seek(Deck, double /*position*/) {}
  virtual void StartScrubbing() {}
  virtual void StopScrubbing() {}
  virtual void Scrub(double /*totalDelta*/) {}
  virtual void Zoom(bool /*in*/) {}
  virtual void AutoLoop(Deck) {}
  virtual void ReloopOrExit(Deck) {}
  virtual void Cue() {}
  virtual void BeatSync() {}
  virtual void SyncOff() {}
  virtual void Censor(Deck) {}
  virtual void ReversePlay(Deck) {}
  virtual void DeckPFL(Deck) {}
  virtual void TapTempo(Deck) {}
  virtual void EditBeatgrid() {}
};

}  // namespace velmor::control
