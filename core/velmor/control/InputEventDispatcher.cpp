#include "velmor/control/InputEventDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <tuple>

#include "velmor/logging/Log.h"

namespace velmor::control {
namespace {

// The arguments of an event's log line: ", " between them and ")" after the last.
template <typename... Values>
struct Arguments {
  explicit Arguments(Values... values) : values(values...) {}
  std::tuple<Values...> values;
};

void Write(std::ostream& out, Deck deck) { out << DeckText(deck); }
void Write(std::ostream& out, ChannelStripParameter parameter) { out << ChannelStripParameterText(parameter); }
void Write(std::ostream& out, bool flag) { out << (flag ? 1 : 0); }
// A velocity is a number, not a character.
void Write(std::ostream& out, Velocity velocity) { out << static_cast<unsigned>(velocity); }
void Write(std::ostream& out, int value) { out << value; }
void Write(std::ostream& out, TimeStamp time) { out << time; }
void Write(std::ostream& out, double value) { out << value; }

template <typename... Values>
std::ostream& operator<<(std::ostream& out, const Arguments<Values...>& arguments) {
  std::apply(
      [&out](const auto&... values) {
        const char* separator = "";
        ((out << separator, Write(out, values), separator = ", "), ...);
      },
      arguments.values);
  return out << ")";
}

}  // namespace

void InputEventDispatcher::AddProcessor(InputEventProcessor* processor) {
  std::lock_guard lock(mutex_);
  if (std::find(processors_.begin(), processors_.end(), processor) == processors_.end()) {
    processors_.push_back(processor);
  }
}

void InputEventDispatcher::RemoveProcessor(InputEventProcessor* processor) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(processors_.begin(), processors_.end(), processor);
  if (found == processors_.end()) return;
  processors_.erase(found);
  // Not yet called in a fan-out under way on this thread: it is not called any more.
  const auto pending = std::find(dispatchList_.begin(), dispatchList_.end(), processor);
  if (pending != dispatchList_.end()) dispatchList_.erase(pending);
}

template <typename... Params, typename... Values>
void InputEventDispatcher::Dispatch(void (InputEventProcessor::*event)(Params...), Values... values) {
  std::lock_guard lock(mutex_);
  if (!enabled_.load()) return;
  dispatchList_.assign(processors_.begin(), processors_.end());
  while (!dispatchList_.empty()) {
    InputEventProcessor* processor = dispatchList_.back();
    dispatchList_.pop_back();
    (processor->*event)(values...);
  }
}

void InputEventDispatcher::ChannelStripParameterChange(TimeStamp time, Deck deck, ChannelStripParameter parameter, double value) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: ChannelStripParameterChange(" << Arguments(time, deck, parameter, value);
  Dispatch(&InputEventProcessor::ChannelStripParameterChange, time, deck, parameter, value);
}

void InputEventDispatcher::ControlChange(TimeStamp time, int control, double value) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: ControlChange(" << Arguments(time, control, value);
  Dispatch(&InputEventProcessor::ControlChange, time, control, value);
}

void InputEventDispatcher::DeckParameter(TimeStamp time, int parameter, double value) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: DeckParameter(" << Arguments(time, parameter, value);
  Dispatch(&InputEventProcessor::DeckParameter, time, parameter, value);
}

void InputEventDispatcher::EffectBeatsMultiplierScroll(TimeStamp time, Deck deck, bool increment) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectBeatsMultiplierScroll( " << Arguments(time, deck, increment);
  Dispatch(&InputEventProcessor::EffectBeatsMultiplierScroll, time, deck, increment);
}

void InputEventDispatcher::EffectBeatsMultiplierSelect(TimeStamp time, Deck deck, double position) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectBeatsMultiplierSelect(" << Arguments(time, deck, position);
  Dispatch(&InputEventProcessor::EffectBeatsMultiplierSelect, time, deck, position);
}

void InputEventDispatcher::EffectSlotEnabledChange(TimeStamp time, Deck deck, int slot, bool enabled) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectSlotEnabledChange(" << Arguments(time, deck, slot, enabled);
  Dispatch(&InputEventProcessor::EffectSlotEnabledChange, time, deck, slot, enabled);
}

void InputEventDispatcher::EffectSlotLevelChange(TimeStamp time, Deck deck, int slot, double level) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectSlotLevelChange(" << Arguments(time, deck, slot, level);
  Dispatch(&InputEventProcessor::EffectSlotLevelChange, time, deck, slot, level);
}

void InputEventDispatcher::EffectSlotScroll(Deck deck, int slot, bool next) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectSlotScroll(" << Arguments(deck, slot, next);
  Dispatch(&InputEventProcessor::EffectSlotScroll, deck, slot, next);
}

void InputEventDispatcher::EffectSlotSelect(Deck deck, int slot, double position) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EffectSlotSelect(" << Arguments(deck, slot, position);
  Dispatch(&InputEventProcessor::EffectSlotSelect, deck, slot, position);
}

void InputEventDispatcher::WidgetCycle() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: WidgetCycle()";
  Dispatch(&InputEventProcessor::WidgetCycle);
}

void InputEventDispatcher::Eject(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Eject(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Eject, deck);
}

void InputEventDispatcher::KeyOn(TimeStamp time, int key, Velocity velocity) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: KeyOn(" << Arguments(time, key, velocity);
  Dispatch(&InputEventProcessor::KeyOn, time, key, velocity);
}

void InputEventDispatcher::KeyOff(TimeStamp time, int key, Velocity velocity) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: KeyOff(" << Arguments(time, key);
  Dispatch(&InputEventProcessor::KeyOff, time, key, velocity);
}

void InputEventDispatcher::Load(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Load(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Load, deck);
}

void InputEventDispatcher::LibraryTreeSelect(bool forward) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LibraryTreeSelect(" << Arguments(forward);
  Dispatch(&InputEventProcessor::LibraryTreeSelect, forward);
}

void InputEventDispatcher::LibraryTreeForwardLoad(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LibraryTreeForwardLoad(" << Arguments(deck);
  Dispatch(&InputEventProcessor::LibraryTreeForwardLoad, deck);
}

void InputEventDispatcher::LibraryScroll(int clicks) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LibraryScroll(" << Arguments(clicks);
  Dispatch(&InputEventProcessor::LibraryScroll, clicks);
}

void InputEventDispatcher::LoopHalve(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LoopHalve(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::LoopHalve, time, deck);
}

void InputEventDispatcher::LoopHalveShift(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LoopHalveShift(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::LoopHalveShift, time, deck);
}

void InputEventDispatcher::LoopDouble(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LoopDouble(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::LoopDouble, time, deck);
}

void InputEventDispatcher::LoopDoubleShift(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: LoopDoubleShift(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::LoopDoubleShift, time, deck);
}

void InputEventDispatcher::MusicalKeyReset(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: MusicalKeyReset(" << Arguments(deck);
  Dispatch(&InputEventProcessor::MusicalKeyReset, deck);
}

void InputEventDispatcher::MusicalKeyShift(TimeStamp time, Deck deck, bool up) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: MusicalKeyShift(" << Arguments(time, deck, up);
  Dispatch(&InputEventProcessor::MusicalKeyShift, time, deck, up);
}

void InputEventDispatcher::MusicalKeySync(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: MusicalKeySync(" << Arguments(deck);
  Dispatch(&InputEventProcessor::MusicalKeySync, deck);
}

void InputEventDispatcher::NoteOn(TimeStamp time, int note, Velocity velocity) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: NoteOn(" << Arguments(time, note, velocity);
  Dispatch(&InputEventProcessor::NoteOn, time, note, velocity);
}

void InputEventDispatcher::NoteOff(TimeStamp time, int note, Velocity velocity) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: NoteOff(" << Arguments(time, note);
  Dispatch(&InputEventProcessor::NoteOff, time, note, velocity);
}

void InputEventDispatcher::PadOn(TimeStamp time, Deck deck, int pad, Velocity velocity, int absolute) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadOn(" << Arguments(time, deck, pad, velocity);
  Dispatch(&InputEventProcessor::PadOn, time, deck, pad, velocity, absolute);
}

void InputEventDispatcher::PadOnShift(Deck deck, int pad, Velocity velocity, int absolute) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadOnShift(" << Arguments(deck, pad, velocity);
  Dispatch(&InputEventProcessor::PadOnShift, deck, pad, velocity, absolute);
}

void InputEventDispatcher::PadOff(TimeStamp time, Deck deck, int pad, Velocity velocity, int absolute) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadOff(" << Arguments(time, deck, pad);
  Dispatch(&InputEventProcessor::PadOff, time, deck, pad, velocity, absolute);
}

void InputEventDispatcher::PadOffShift(Deck deck, int pad, Velocity velocity, int absolute) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadOffShift(" << Arguments(deck, pad);
  Dispatch(&InputEventProcessor::PadOffShift, deck, pad, velocity, absolute);
}

void InputEventDispatcher::PadParameterChange(Deck deck, bool next) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadParameterChange(" << Arguments(deck, next);
  Dispatch(&InputEventProcessor::PadParameterChange, deck, next);
}

void InputEventDispatcher::PadParameterChangeShift(Deck deck, bool next) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadParameterChangeShift(" << Arguments(deck, next);
  Dispatch(&InputEventProcessor::PadParameterChangeShift, deck, next);
}

void InputEventDispatcher::PadReplace(Deck deck, int pad) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PadReplace(" << Arguments(deck, pad);
  Dispatch(&InputEventProcessor::PadReplace, deck, pad);
}

void InputEventDispatcher::PitchBendChange(TimeStamp time, double value) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PitchBendChange(" << Arguments(time, value);
  Dispatch(&InputEventProcessor::PitchBendChange, time, value);
}

void InputEventDispatcher::TempoChange(TimeStamp time, Deck deck, double previous, double current) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TempoChange(" << Arguments(time, deck, previous, current);
  Dispatch(&InputEventProcessor::TempoChange, time, deck, previous, current);
}

void InputEventDispatcher::TempoChangeShift(TimeStamp time, Deck deck, double previous, double current) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TempoChangeShift(" << Arguments(time, deck, previous, current);
  Dispatch(&InputEventProcessor::TempoChangeShift, time, deck, previous, current);
}

void InputEventDispatcher::TempoDouble(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TempoDouble(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::TempoDouble, time, deck);
}

void InputEventDispatcher::TempoHalve(TimeStamp time, Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TempoHalve(" << Arguments(time, deck);
  Dispatch(&InputEventProcessor::TempoHalve, time, deck);
}

void InputEventDispatcher::TempoSync(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TempoSync(" << Arguments(deck);
  Dispatch(&InputEventProcessor::TempoSync, deck);
}

void InputEventDispatcher::PlatterScratchMode(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PlatterScratchMode(" << Arguments(deck);
  Dispatch(&InputEventProcessor::PlatterScratchMode, deck);
}

void InputEventDispatcher::Quantize(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Quantize(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Quantize, deck);
}

void InputEventDispatcher::PreviousTrack() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PreviousTrack";
  Dispatch(&InputEventProcessor::PreviousTrack);
}

void InputEventDispatcher::PlatterTouchBegin(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PlatterTouchBegin(" << Arguments(deck);
  Dispatch(&InputEventProcessor::PlatterTouchBegin, deck);
}

void InputEventDispatcher::PlatterTouchEnd(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PlatterTouchEnd(" << Arguments(deck);
  Dispatch(&InputEventProcessor::PlatterTouchEnd, deck);
}

void InputEventDispatcher::PlatterMove(Deck deck, double amount) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PlatterMove(" << Arguments(deck, amount);
  Dispatch(&InputEventProcessor::PlatterMove, deck, amount);
}

void InputEventDispatcher::Slip(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Slip(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Slip, deck);
}

void InputEventDispatcher::PlayPause(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: PlayPause(" << Arguments(deck);
  Dispatch(&InputEventProcessor::PlayPause, deck);
}

void InputEventDispatcher::Stutter(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Stutter(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Stutter, deck);
}

void InputEventDispatcher::Seek(Deck deck, double position) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Seek(" << Arguments(deck, position);
  Dispatch(&InputEventProcessor::Seek, deck, position);
}

void InputEventDispatcher::StartScrubbing() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: StartScrubbing()";
  Dispatch(&InputEventProcessor::StartScrubbing);
}

void InputEventDispatcher::StopScrubbing() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: StopScrubbing()";
  Dispatch(&InputEventProcessor::StopScrubbing);
}

void InputEventDispatcher::Scrub(double totalDelta) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Scrub(" << Arguments(totalDelta);
  Dispatch(&InputEventProcessor::Scrub, totalDelta);
}

void InputEventDispatcher::Zoom(bool in) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Zoom(" << Arguments(in);
  Dispatch(&InputEventProcessor::Zoom, in);
}

void InputEventDispatcher::AutoLoop(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: AutoLoop";
  Dispatch(&InputEventProcessor::AutoLoop, deck);
}

void InputEventDispatcher::ReloopOrExit(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: ReloopOrExit";
  Dispatch(&InputEventProcessor::ReloopOrExit, deck);
}

void InputEventDispatcher::Cue() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Cue";
  Dispatch(&InputEventProcessor::Cue);
}

void InputEventDispatcher::BeatSync() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: BeatSync";
  Dispatch(&InputEventProcessor::BeatSync);
}

void InputEventDispatcher::SyncOff() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: SyncOff";
  Dispatch(&InputEventProcessor::SyncOff);
}

void InputEventDispatcher::Censor(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: Censor(" << Arguments(deck);
  Dispatch(&InputEventProcessor::Censor, deck);
}

void InputEventDispatcher::ReversePlay(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: ReversePlay(" << Arguments(deck);
  Dispatch(&InputEventProcessor::ReversePlay, deck);
}

void InputEventDispatcher::DeckPFL(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: DeckPFL(" << Arguments(deck);
  Dispatch(&InputEventProcessor::DeckPFL, deck);
}

void InputEventDispatcher::TapTempo(Deck deck) {
  VELMOR_LOG_VERBOSE(Control) << "Input event: TapTempo(" << Arguments(deck);
  Dispatch(&InputEventProcessor::TapTempo, deck);
}

void InputEventDispatcher::EditBeatgrid() {
  VELMOR_LOG_VERBOSE(Control) << "Input event: EditBeatgrid";
  Dispatch(&InputEventProcessor::EditBeatgrid);
}
}  // namespace velmor::control
