#include "velmor/audio/IsolatorEQNode.h"

#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/ProcessWithEvents.h"

namespace velmor::audio {
namespace {

constexpr std::uint32_t kFirstGain = 1;
constexpr std::uint32_t kFirstKill = 4;
constexpr std::uint32_t kLastKill = 6;

IsolatorEQ::Band BandOf(std::uint32_t id) {
  return static_cast<IsolatorEQ::Band>((id - kFirstGain) % (kFirstKill - kFirstGain));
}

}  // namespace

IsolatorEQNode::IsolatorEQNode(std::int32_t nodeId, std::string name)
    : Node(nodeId, std::move(name), PortLayout{2, 2, 1, 0}) {
  const char* names[] = {"LowGain", "MidGain", "HighGain", "LowKill", "MidKill", "HighKill"};
  for (std::uint32_t id = kFirstGain; id <= kLastKill; ++id) AddParameter(id, names[id - kFirstGain], 0);
}

void IsolatorEQNode::Prepare(std::uint64_t framesPerBlock, double sampleRate) {
  ChangeTailFrames(static_cast<std::uint64_t>(sampleRate * 0.05));
  isolator_.Prepare(framesPerBlock, sampleRate);
}

void IsolatorEQNode::Render(ChannelSet& channels, std::span<const Event> events) {
  RenderInSlices(
      *this, channels, events,
      [this](const Event& event) {
        if (event.GetIf<EffectSlotResetEvent>() != nullptr) isolator_.Reset();
      },
      [this](ChannelSet& slice) {
        isolator_.Process(slice);
        return true;
      });
}

double IsolatorEQNode::GetParameter(std::uint32_t id) const {
  if (id < kFirstGain || id > kLastKill) {
    LogUnknownParameter(id, 0.0);
    return 0.0;
  }
  const IsolatorEQ::BandState& band = isolator_.GetBand(BandOf(id));
  if (id < kFirstKill) return band.gain;
  return band.kill ? 1.0 : 0.0;
}

void IsolatorEQNode::SetParameter(std::uint32_t id, double value) { Apply(id, value, false); }

void IsolatorEQNode::SetParameterImmediately(std::uint32_t id, double value) { Apply(id, value, true); }

void IsolatorEQNode::Apply(std::uint32_t id, double value, bool immediately) {
  if (id < kFirstGain || id > kLastKill) {
    LogUnknownParameter(id, value);
    return;
  }
  const IsolatorEQ::Band band = BandOf(id);
  if (id < kFirstKill) {
    immediately ? isolator_.SetGainImmediately(band, value) : isolator_.SetGain(band, value);
  } else {
    const bool on = !(value == 0.0);  // not-a-number kills
    immediately ? isolator_.SetKillImmediately(band, on) : isolator_.SetKill(band, on);
  }
}

}  // namespace velmor::audio
