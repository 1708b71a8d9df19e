#include "velmor/audio/Node.h"

#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {

Node::Node(std::int32_t nodeId, std::string name, PortLayout ports)
    : nodeId_(nodeId), name_(std::move(name)), ports_(ports) {
  AddParameter(0, "Bypass", 0);
}

bool Node::AcceptsEvent(std::uint64_t) const { return false; }

void Node::SetParameterImmediately(std::uint32_t id, double value) { SetParameter(id, value); }

bool Node::HandleEvent(const Event&) { return false; }

bool Node::GetParameterTag(std::uint32_t position) const {
  return position < parameters_.size() && parameters_[position].tag;
}

void Node::SetParameterTag(std::uint32_t position, bool tag) {
  if (position < parameters_.size()) parameters_[position].tag = tag;
}

void Node::SetParameterSource(std::uint32_t position, std::int32_t sourceId, std::int64_t sourceStamp) {
  if (position >= parameters_.size()) return;
  parameters_[position].sourceId = sourceId;
  parameters_[position].sourceStamp = sourceStamp;
}

void Node::AddParameter(std::uint32_t id, std::string name, std::int32_t kind) {
  parameters_.push_back(Parameter{.id = id, .name = std::move(name), .kind = kind});
}

void Node::NotifyLatencyChanged() const {
  if (latencyChanged_) latencyChanged_();
}

void Node::UpdateParameter(std::uint32_t id, double value) {
  if (id == 0) ApplyBypass(value);
  else if (processingState_ == ProcessingState::Off) SetParameterImmediately(id, value);  // no ramp would advance
  else SetParameter(id, value);
  if (listener_ != nullptr) listener_->OnParameterChanged(nodeId_, id, value);
}

void Node::ApplyBypass(double value) {
  bypassed_ = !(value == 0.0);
  processingState_ = !bypassed_ || tailFrames_ != 0 ? ProcessingState::On : ProcessingState::Off;
}

void Node::ChangeTailFrames(std::uint64_t frames) {
  tailRemaining_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(tailRemaining_) +
                                             static_cast<std::uint32_t>(frames) - static_cast<std::uint32_t>(tailFrames_));
  tailFrames_ = frames;
}

void Node::LogUnknownParameter(std::uint32_t id, double) const {
  VELMOR_LOG_REALTIME_ERROR(Audio) << "Parameter id `" << id << "` was not recognized by the node \"" << name_
                                   << "\" (" << nodeId_ << ")";
}

bool Node::BeginProcessing(const ChannelSet& channels) {
  if (!bypassed_ && !channels.IsSilent()) {
    processingState_ = ProcessingState::On;
    return true;
  }
  switch (processingState_) {
    case ProcessingState::Off:
      skippedFrames_ += channels.frameCount;
      return false;
    case ProcessingState::On:
      // Only the low 32 bits of the tail count.
      tailRemaining_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(tailFrames_));
      if (tailFrames_ == 0) {
        StopProcessing(channels.frameCount);
        return false;
      }
      processingState_ = ProcessingState::Tail;  // this first block is rendered and not counted
      return true;
    case ProcessingState::Tail: {
      const std::int64_t remaining = std::int64_t{tailRemaining_} - static_cast<std::int64_t>(channels.frameCount);
      if (remaining <= 0) {
        StopProcessing(channels.frameCount);
        return false;
      }
      tailRemaining_ = static_cast<std::int32_t>(remaining);
      return true;
    }
  }
  return false;
}

void Node::EndProcessing(ChannelSet& channels, bool wroteAudio) {
  if (wroteAudio) channels.silentMask = 0;
  skippedFrames_ = 0;
}

void Node::StopProcessing(std::uint64_t frames) {
  processingState_ = ProcessingState::Off;
  Reset();
  skippedFrames_ += frames;
}

}  // namespace velmor::audio
