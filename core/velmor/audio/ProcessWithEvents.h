#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/Event.h"
#include "velmor/audio/Node.h"

namespace velmor::audio {

// Renders one block of a node in slices between its events (sorted by frame): every event at
// or before a slice's first frame is applied, in list order, before the slice is processed.
// SetParameterEvents go to node.UpdateParameter; handleEvent(const Event&) gets every other
// event (it may ignore them). processSlice(ChannelSet&) processes one slice in place, usually
// through node.ProcessWithBypass. At least one slice is processed; an event at exactly the
// block's end gives a last slice of 0 frames, processed like any other; events beyond the block
// are applied after the last slice, with no further processing. A channel of the block is
// reported silent only if it was silent after every slice. Rendering thread; allocates nothing.
template <typename HandleEvent, typename ProcessSlice>
void ProcessWithEvents(ChannelSet& channels, std::span<const Event> events, Node& node, HandleEvent handleEvent,
                       ProcessSlice processSlice) {
  std::uint64_t position = 0;
  std::uint64_t accumulatedSilence = ChannelSet::kAllSilent;
  auto first = events.begin();
  for (;;) {
    // Upper bound: the first event after the slice's start.
    const auto next = std::upper_bound(first, events.end(), position,
                                       [](std::uint64_t frame, const Event& event) { return frame < event.frameOffset; });
    for (auto event = first; event != next; ++event) {
      if (const auto* change = event->template GetIf<SetParameterEvent>()) node.UpdateParameter(change->parameterId, change->value);
      else handleEvent(*event);
    }
    if (position <= channels.frameCount) {
      const std::uint64_t sliceEnd = next == events.end() ? channels.frameCount : next->frameOffset;
      ChannelSet slice = ChannelSet::FrameRange(channels, position, std::min(sliceEnd, channels.frameCount) - position);
      processSlice(slice);
      accumulatedSilence &= slice.silentMask;
    }
    if (next == events.end()) break;
    first = next;
    position = next->frameOffset;
  }
  channels.silentMask = accumulatedSilence;
}

// The usual render of a node kind: the block cut at its events, each slice processed under the
// bypass, silence and tail rules by processSlice(ChannelSet&) → whether it wrote audio.
template <typename HandleEvent, typename ProcessSlice>
void RenderInSlices(Node& node, ChannelSet& channels, std::span<const Event> events, HandleEvent handleEvent,
                    ProcessSlice processSlice) {
  ProcessWithEvents(channels, events, node, handleEvent, [&node, &processSlice](ChannelSet& slice) {
    node.ProcessWithBypass(slice, [&processSlice, &slice](std::uint64_t) { return processSlice(slice); });
  });
}

}  // namespace velmor::audio
