#include "velmor/control/OutputEventDispatcher.h"

#include <algorithm>

#include "velmor/logging/Log.h"

namespace velmor::control {
namespace {

void LogDeckEvent(const char* name, Deck deck, bool on) {
  VELMOR_LOG_VERBOSE(Control) << "Output event: " << name << "(" << DeckText(deck) << "," << (on ? 1 : 0) << ")";
}

void LogGlobalEvent(const char* name, bool on) {
  VELMOR_LOG_VERBOSE(Control) << "Output event: " << name << "(" << (on ? 1 : 0) << ")";
}

bool IsKnownDeck(Deck deck) { return deck == Deck::Left || deck == Deck::Right; }

}  // namespace

void OutputEventDispatcher::AddProcessor(OutputEventProcessor* processor) {
  std::lock_guard lock(mutex_);
  if (std::find(processors_.begin(), processors_.end(), processor) != processors_.end()) return;
  processors_.push_back(processor);
  PlayLit(*processor, true);
}

void OutputEventDispatcher::RemoveProcessor(OutputEventProcessor* processor) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(processors_.begin(), processors_.end(), processor);
  if (found == processors_.end()) return;
  processors_.erase(found);
  PlayLit(*processor, false);
}

void OutputEventDispatcher::PlayLit(OutputEventProcessor& processor, bool on) const {
  for (const Deck deck : {Deck::Left, Deck::Right}) {
    const DeckState& state = decks_[static_cast<std::size_t>(deck)];
    if (state.play) processor.Play(deck, on);
    if (state.cue) processor.Cue(deck, on);
    if (state.slip) processor.Slip(deck, on);
    if (state.autoloop) processor.Autoloop(deck, on);
  }
  if (previousTrack_) processor.PreviousTrack(on);
  if (beatSync_) processor.BeatSync(on);
}

void OutputEventDispatcher::ChangeDeck(bool DeckState::*light, DeckEvent event, Deck deck, bool on) {
  std::lock_guard lock(mutex_);
  if (!IsKnownDeck(deck)) return;
  bool& state = decks_[static_cast<std::size_t>(deck)].*light;
  if (state == on) return;
  state = on;
  Forward(event, deck, on);
}

void OutputEventDispatcher::ChangeGlobal(bool& state, GlobalEvent event, bool on) {
  std::lock_guard lock(mutex_);
  if (state == on) return;
  state = on;
  for (OutputEventProcessor* processor : processors_) (processor->*event)(on);
}

void OutputEventDispatcher::Forward(DeckEvent event, Deck deck, bool on) {
  std::lock_guard lock(mutex_);
  for (OutputEventProcessor* processor : processors_) (processor->*event)(deck, on);
}

void OutputEventDispatcher::Play(Deck deck, bool on) {
  LogDeckEvent("Play", deck, on);
  ChangeDeck(&DeckState::play, &OutputEventProcessor::Play, deck, on);
}

void OutputEventDispatcher::Cue(Deck deck, bool on) {
  LogDeckEvent("Cue", deck, on);
  ChangeDeck(&DeckState::cue, &OutputEventProcessor::Cue, deck, on);
}

void OutputEventDispatcher::Slip(Deck deck, bool on) {
  LogDeckEvent("Slip", deck, on);
  ChangeDeck(&DeckState::slip, &OutputEventProcessor::Slip, deck, on);
}

void OutputEventDispatcher::Autoloop(Deck deck, bool on) {
  LogDeckEvent("Autoloop", deck, on);
  ChangeDeck(&DeckState::autoloop, &OutputEventProcessor::Autoloop, deck, on);
}

void OutputEventDispatcher::LoopHalve(Deck deck, bool lit) {
  LogDeckEvent("LoopHalve", deck, lit);
  Forward(&OutputEventProcessor::LoopHalve, deck, lit);
}

void OutputEventDispatcher::LoopDouble(Deck deck, bool lit) {
  LogDeckEvent("LoopDouble", deck, lit);
  Forward(&OutputEventProcessor::LoopDouble, deck, lit);
}

void OutputEventDispatcher::LoopHalveShift(Deck deck, bool lit) {
  LogDeckEvent("LoopHalveShift", deck, lit);
  Forward(&OutputEventProcessor::LoopHalveShift, deck, lit);
}

void OutputEventDispatcher::LoopDoubleShift(Deck deck, bool lit) {
  LogDeckEvent("LoopDoubleShift", deck, lit);
  Forward(&OutputEventProcessor::LoopDoubleShift, deck, lit);
}

void OutputEventDispatcher::PreviousTrack(bool on) {
  LogGlobalEvent("PreviousTrack", on);
  ChangeGlobal(previousTrack_, &OutputEventProcessor::PreviousTrack, on);
}

void OutputEventDispatcher::BeatSync(bool on) {
  LogGlobalEvent("BeatSync", on);
  ChangeGlobal(beatSync_, &OutputEventProcessor::BeatSync, on);
}

}  // namespace velmor::control
