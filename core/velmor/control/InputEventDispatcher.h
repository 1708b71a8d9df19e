#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "velmor/control/InputEventProcessor.h"

namespace velmor::control {

// The one fan-out of control-surface input in the process. Every event is logged on the
// "Control" channel when that channel is verbose, then handed to every registered processor,
// the most recently registered first. All fan-outs, registrations and removals are serialised
// by one recursive mutex: a processor may register or remove processors from inside an event
// (one removed is not called later in that fan-out, one added is first called at the next
// event), but must not dispatch another event. Once RemoveProcessor returns, the processor is
// never called again. Owns no processor; every processor removes itself before it goes.
// Once the working list has grown to the number of processors, a fan-out allocates nothing.
class InputEventDispatcher final : public InputEventProcessor {
 public:
  InputEventDispatcher() = default;
  InputEventDispatcher(const InputEventDispatcher&) = delete;
  InputEventDispatcher& operator=(const InputEventDispatcher&) = delete;

  // Any thread. A processor already registered is not added twice.
  void AddProcessor(InputEventProcessor* processor);
  // Any thread; waits for a fan-out under way on another thread. Unknown pointers are ignored.
  void RemoveProcessor(InputEventProcessor* processor);
  // Any thread. While disabled, events are still logged but reach no processor. Enabled at
  // first.
  void SetEnabled(bool enabled) { enabled_.store(enabled); }

  void ChannelStripParameterChange(TimeStamp time, Deck deck, ChannelStripParameter parameter, double value) override;
  void ControlChange(TimeStamp time, int control, double value) override;
  void DeckParameter(TimeStamp time, int parameter, double value) override;
  void EffectBeatsMultiplierScroll(TimeStamp time, Deck deck, bool increment) override;
  void EffectBeatsMultiplierSelect(TimeStamp time, Deck deck, double position) override;
  void EffectSlotEnabledChange(TimeStamp time, Deck deck, int slot, bool enabled) override;
  void EffectSlotLevelChange(TimeStamp time, Deck deck, int slot, double level) override;
  void EffectSlotScroll(Deck deck, int slot, bool next) override;
  void EffectSlotSelect(Deck deck, int slot, double position) override;
  void WidgetCycle() override;
  void Eject(Deck deck) override;
  void KeyOn(TimeStamp time, int key, Velocity velocity) override;
  void KeyOff(TimeStamp time, int key, Velocity velocity) override;
  void Load(Deck deck) override;
  void LibraryTreeSelect(bool forward) override;
  void LibraryTreeForwardLoad(Deck deck) override;
  void LibraryScroll(int clicks) override;
  void LoopHalve(TimeStamp time, Deck deck) override;
  void LoopHalveShift(TimeStamp time, Deck deck) override;
  void LoopDouble(TimeStamp time, Deck deck) override;
  void LoopDoubleShift(TimeStamp time, Deck deck) override;
  void MusicalKeyReset(Deck deck) override;
  void MusicalKeyShift(TimeStamp time, Deck deck, bool up) override;
  void MusicalKeySync(Deck deck) override;
  void NoteOn(TimeStamp time, int note, Velocity velocity) override;
  void NoteOff(TimeStamp time, int note, Velocity velocity) override;
  void PadOn(TimeStamp time, Deck deck, int pad, Velocity velocity, int absolute) override;
  void PadOnShift(Deck deck, int pad, Velocity velocity, int absolute) override;
  void PadOff(TimeStamp time, Deck deck, int pad, Velocity velocity, int absolute) override;
  void PadOffShift(Deck deck, int pad, Velocity velocity, int absolute) override;
  void PadParameterChange(Deck deck, bool next) override;
  void PadParameterChangeShift(Deck deck, bool next) override;
  void PadReplace(Deck deck, int pad) override;
  void PitchBendChange(TimeStamp time, double value) override;
  void TempoChange(TimeStamp time, Deck deck, double previous, double current) override;
  void TempoChangeShift(TimeStamp time, Deck deck, double previous, double current) override;
  void TempoDouble(TimeStamp time, Deck deck) override;
  void TempoHalve(TimeStamp time, Deck deck) override;
  void TempoSync(Deck deck) override;
  void PlatterScratchMode(Deck deck) override;
  void Quantize(Deck deck) override;
  void PreviousTrack() override;
  void PlatterTouchBegin(Deck deck) override;
  void PlatterTouchEnd(Deck deck) override;
  void PlatterMove(Deck deck, double amount) override;
  void Slip(Deck deck) override;
  void PlayPause(Deck deck) override;
  void Stutter(Deck deck) override;
  void Seek(Deck deck, double position) override;
  void StartScrubbing() override;
  void StopScrubbing() override;
  void Scrub(double totalDelta) override;
  void Zoom(bool in) override;
  void AutoLoop(Deck deck) override;
  void ReloopOrExit(Deck deck) override;
  void Cue() override;
  void BeatSync() override;
  void SyncOff() override;
  void Censor(Deck deck) override;
  void ReversePlay(Deck deck) override;
  void DeckPFL(Deck deck) override;
  void TapTempo(Deck deck) override;
  void EditBeatgrid() override;

 private:
  template <typename... Params, typename... Values>
  void Dispatch(void (InputEventProcessor::*event)(Params...), Values... values);

  std::vector<InputEventProcessor*> processors_;
  std::vector<InputEventProcessor*> dispatchList_;
  std::recursive_mutex mutex_;
  std::atomic<bool> enabled_{true};
};

}  // namespace velmor::control
