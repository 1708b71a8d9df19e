#pragma once

#include <cstdint>

namespace velmor::control {

// The side of the control surface an event comes from. Producers may pass other values;
// processors compare with Left and Right only.
enum class Deck : std::int32_t { Left = 0, Right = 1 };

// The channel-strip control of a ChannelStripParameterChange event.
enum class ChannelStripParameter : std::int32_t { Trim = 0, High = 1, Mid = 2, Low = 3, Filter = 4, Volume = 5 };

// Milliseconds of the monotonic clock, set by the producer when the event happens.
using TimeStamp = std::int64_t;
// 0 to 127 from MIDI.
using Velocity = std::uint8_t;

// "Left", "Right", or "Unknown" for any other value: the words of the event log lines.
const char* DeckText(Deck deck);
// "Trim" … "Volume", or "Unknown".
const char* ChannelStripParameterText(ChannelStripParameter parameter);

}  // namespace velmor::control
