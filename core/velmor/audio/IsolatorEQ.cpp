#include "velmor/audio/IsolatorEQ.h"

#include <algorithm>

namespace velmor::audio {
namespace {

constexpr double kRampPerSecond = 200.0;

BiquadFilter MakeCrossoverFilter(BiquadFilter::Type type, double frequency) {
  BiquadFilter filter(type, 2);
  filter.SetFrequency(frequency);
  filter.SetQ(0.5);
  filter.SetWet(1.0);
  return filter;
}

// The first frames of a holder's channels.
ChannelSet View(ChannelBuffer& buffer, std::uint64_t frames) {
  return ChannelSet::FrameRange(buffer.GetChannelSet(), 0, frames);
}

void Negate(ChannelSet& set) {
  for (std::uint64_t c = 0; c < set.channelCount; ++c) {
    std::transform(set.channels[c], set.channels[c] + set.frameCount, set.channels[c], [](float x) { return -x; });
  }
}

}  // namespace

IsolatorEQ::IsolatorEQ()
    : lowPass300_(MakeCrossoverFilter(BiquadFilter::Type::LowPass, 300.0)),
      lowPass4000_(MakeCrossoverFilter(BiquadFilter::Type::LowPass, 4000.0)),
      highPass4000_(MakeCrossoverFilter(BiquadFilter::Type::HighPass, 4000.0)),
      highPass300_(MakeCrossoverFilter(BiquadFilter::Type::HighPass, 300.0)),
      midLowPass4000_(MakeCrossoverFilter(BiquadFilter::Type::LowPass, 4000.0)),
      highHighPass4000_(MakeCrossoverFilter(BiquadFilter::Type::HighPass, 4000.0)) {}

std::array<BiquadFilter*, 6> IsolatorEQ::Filters() {
  return {&lowPass300_, &lowPass4000_, &highPass4000_, &highPass300_, &midLowPass4000_, &highHighPass4000_};
}

void IsolatorEQ::Prepare(std::uint64_t blockSize, double sampleRate) {
  for (BiquadFilter* filter : Filters()) filter->Prepare(blockSize, sampleRate);
  for (BandState& band : bands_) {
    band.ramp.SetSampleRate(sampleRate);
    band.ramp.Stop();
    band.buffer.Allocate(kChannels, blockSize);
  }
  for (ChannelBuffer& buffer : scratch_) buffer.Allocate(kChannels, blockSize);
}

void IsolatorEQ::Process(ChannelSet& set) {
  const std::uint64_t frames = std::min(set.frameCount, scratch_[0].FrameCount());
  ChannelSet input = ChannelSet::FrameRange(ChannelSet::ChannelRange(set, 0, kChannels), 0, frames);
  ChannelSet a = View(scratch_[0], frames);
  ChannelSet b = View(scratch_[1], frames);
  ChannelSet c = View(scratch_[2], frames);
  ChannelSet d = View(scratch_[3], frames);
  a.CopyFrom(input);
  b.CopyFrom(input);
  lowPass300_.Process(a);
  c.CopyFrom(a);
  d.CopyFrom(a);
  lowPass4000_.Process(c);
  highPass4000_.Process(d);
  ChannelSet low = View(bands_[kLow].buffer, frames);
  low.Subtract(c, d);
  highPass300_.Process(b);
  ChannelSet mid = View(bands_[kMid].buffer, frames);
  mid.CopyFrom(b);
  Negate(mid);
  midLowPass4000_.Process(mid);
  highHighPass4000_.Process(b);
  ChannelSet high = View(bands_[kHigh].buffer, frames);
  high.CopyFrom(b);
  input.ClearFrames(0, frames);
  input.silentMask = 0;
  for (BandState& band : bands_) {
    ChannelSet signal = View(band.buffer, frames);
    signal.silentMask = 0;
    band.ramp.Apply(signal, signal.channelCount, frames, 0);
    input.Add(signal);
  }
  set.silentMask = 0;
}

void IsolatorEQ::RampBandTo(BandState& band, double target) {
  band.ramp.Stop();
  band.ramp.StartWithRate(kRampPerSecond, band.ramp.CurrentGain(), target);
}

void IsolatorEQ::SetGain(Band band, double gain) {
  bands_[band].gain = gain;
  if (!bands_[band].kill) RampBandTo(bands_[band], gain);
}

void IsolatorEQ::SetKill(Band band, bool on) {
  bands_[band].kill = on;
  RampBandTo(bands_[band], on ? 0.0 : bands_[band].gain);
}

void IsolatorEQ::SetGainImmediately(Band band, double gain) {
  bands_[band].gain = gain;
  if (!bands_[band].kill) bands_[band].ramp.JumpTo(gain);
}

void IsolatorEQ::SetKillImmediately(Band band, bool on) {
  bands_[band].kill = on;
  bands_[band].ramp.JumpTo(on ? 0.0 : bands_[band].gain);
}

void IsolatorEQ::Reset() {
  for (BiquadFilter* filter : Filters()) filter->Reset();
}

void IsolatorEQ::SkipRamps() {
  for (BandState& band : bands_) band.ramp.Stop();
}

}  // namespace velmor::audio
