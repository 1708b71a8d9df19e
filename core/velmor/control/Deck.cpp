#include "velmor/control/Deck.h"

namespace velmor::control {

const char* DeckText(Deck deck) {
  switch (deck) {
    case Deck::Left: return "Left";
    case Deck::Right: return "Right";
  }
  return "Unknown";
}

const char* ChannelStripParameterText(ChannelStripParameter parameter) {
  switch (parameter) {
    case ChannelStripParameter::Trim: return "Trim";
    case ChannelStripParameter::High: return "High";
    case ChannelStripParameter::Mid: return "Mid";
    case ChannelStripParameter::Low: return "Low";
    case ChannelStripParameter::Filter: return "Filter";
    case ChannelStripParameter::Volume: return "Volume";
  }
  return "Unknown";
}

}  // namespace velmor::control
