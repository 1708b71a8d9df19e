#include <algorithm>
#include <cstring>
#include <string>

#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/Renderer.h"
#include "velmor/audio/ScopedFlushDenormals.h"

namespace velmor::audio {

namespace {

// At namespace scope: a function-local static would take a guard on the render thread.
const std::vector<Event> kNoEvents;

ChannelSet OneChannel(float* samples, std::uint64_t frames) {
  ChannelSet set;
  set.channels[0] = samples;
  set.channelCount = 1;
  set.frameCount = frames;
  return set;
}

}  // namespace

Renderer::Job::Job(Renderer& renderer, std::uint64_t jobIndex)
    : thread::HighPerformanceThreadPool::Job("Renderer Job " + std::to_string(jobIndex)),
      index(jobIndex),
      renderer_(renderer) {}

int Renderer::Job::run() {
  const ScopedFlushDenormals flushDenormals;
  const std::uint64_t frames = renderer_.framesPerBlock_;
  ChannelSet channels;
  channels.channelCount = channelBuffers.size();
  channels.frameCount = frames;
  for (std::uint64_t i = 0; i < channels.channelCount; ++i) channels.channels[i] = renderer_.Buffer(channelBuffers[i]);

  ApplyDelays();
  for (const InputMix& mix : mixInputs) MixInput(mix);
  for (std::uint64_t i = 0; i < channels.channelCount; ++i) {
    if (renderer_.IsSilent(channelBuffers[i])) channels.silentMask |= std::uint64_t{1} << i;
  }
  for (const std::uint64_t b : clearBuffers) std::fill_n(renderer_.Buffer(b), frames, 0.0F);
  RenderNodes(channels);
  for (std::uint64_t i = 0; i < channels.channelCount; ++i) {
    renderer_.SetSilent(channelBuffers[i], ((channels.silentMask >> i) & 1U) != 0);
  }
  CopyOutputs();
  for (FadeEntry& fade : fades) fade.ramp.Apply(OneChannel(renderer_.Buffer(fade.buffer), frames), 1, frames, 0);
  return 0;
}

void Renderer::Job::ApplyDelays() {
  const std::uint64_t frames = renderer_.framesPerBlock_;
  for (DelayEntry& delay : delays) {
    if (!delay.active) continue;
    CrossfadingDelayLine& line = *delay.line;
    if (line.GetDelay() == 0 && line.GetTargetDelay() == 0 && !line.IsCrossfading()) {
      delay.active = false;
      continue;
    }
    float* samples = renderer_.Buffer(delay.buffer);
    line.Write(samples, frames);
    line.Read(samples, frames);
    renderer_.SetSilent(delay.buffer, false);
  }
}

void Renderer::Job::MixInput(const InputMix& mix) {
  if (renderer_.IsSilent(mix.source)) return;
  const std::uint64_t frames = renderer_.framesPerBlock_;
  float* destination = renderer_.Buffer(mix.destination);
  const float* source = renderer_.Buffer(mix.source);
  if (renderer_.IsSilent(mix.destination)) std::copy_n(source, frames, destination);
  else OneChannel(destination, frames).Add(OneChannel(const_cast<float*>(source), frames));
  renderer_.SetSilent(mix.destination, false);
}

void Renderer::Job::RenderNodes(ChannelSet& channels) {
  for (NodeEntry& entry : nodes) {
    Node& node = *entry.node;
    if (!node.IsEnabled()) {
      SilenceNode(channels);
      continue;
    }
    CollectEvents(entry);
    const std::vector<Event>& events = entry.ownEvents != nullptr ? *entry.ownEvents : kNoEvents;
    for (const Event& event : events) {
      if (const auto* change = event.GetIf<SetParameterEvent>()) {
        node.SetParameterTag(change->parameterId, change->tag);
        node.SetParameterSource(change->parameterId, change->sourceId, change->sourceStamp);
      }
    }
    node.Render(channels, events);
  }
}

void Renderer::Job::SilenceNode(ChannelSet& channels) {
  const std::uint64_t frames = renderer_.framesPerBlock_;
  channels.ClearFrames(0, frames);
  channels.silentMask = ChannelSet::kAllSilent;
  for (const OutputCopy& copy : outputCopies) std::fill_n(renderer_.Buffer(copy.destination), frames, 0.0F);
}

void Renderer::Job::CopyOutputs() {
  for (const OutputCopy& copy : outputCopies) {
    std::copy_n(renderer_.Buffer(copy.source), renderer_.framesPerBlock_, renderer_.Buffer(copy.destination));
    renderer_.SetSilent(copy.destination, renderer_.IsSilent(copy.source));
  }
}

void Renderer::Job::CollectEvents(NodeEntry& entry) {
  if (entry.ownEvents == nullptr) return;
  std::vector<Event>& events = *entry.ownEvents;
  for (const auto* source : entry.eventSources) events.insert(events.end(), source->begin(), source->end());
  // Insertion sort: stable, so equal frames keep their order (own events, then each source).
  for (std::size_t i = 1; i < events.size(); ++i) {
    for (std::size_t j = i; j > 0 && events[j].frameOffset < events[j - 1].frameOffset; --j) {
      std::swap(events[j], events[j - 1]);
    }
  }
}

}  // namespace velmor::audio
