#pragma once

#include <span>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// Both resamplers read `input` at fractional frame positions, one position per output frame
// (12.25 lies a quarter of the way from frame 12 to frame 13; positions may rise or fall), and
// write output.frameCount frames. `positions` holds at least that many entries, and the input
// holds every frame the kernel reads around each position (see each function): the caller
// fetches 10 frames before the first position and 10 after the last. Audio thread: they
// allocate, lock and log nothing, except the ERROR line for channel counts they do not take,
// which leaves the output untouched. Callers check their channel counts when they prepare, on
// the main thread (or hand both sets cut to the same channels), so that the audio thread never
// reaches that line.

// Band-limited 20-tap windowed-sinc interpolation of stereo sets; reads 9 frames before the
// frame at or below each position and 10 after it. The cut-off follows the mean step of the
// positions, so that decimating does not alias. Both sets must have exactly 2 channels.
void ResampleSinc(const ChannelSet& input, ChannelSet& output, std::span<const double> positions);

// 4-point cubic (Catmull-Rom) interpolation of any channel count; reads 1 frame before the
// frame at or below each position and 2 after it. Both sets must have the same channel count.
void ResampleCubic(const ChannelSet& input, ChannelSet& output, std::span<const double> positions);

}  // namespace velmor::audio
