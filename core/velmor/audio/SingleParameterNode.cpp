#include "velmor/audio/SingleParameterNode.h"

namespace velmor::audio {

void ComboFilterNode::Prepare(std::uint64_t framesPerBlock, double sampleRate) {
  ChangeTailFrames(static_cast<std::uint64_t>(sampleRate * 0.05));
  MutableProcessor().Prepare(framesPerBlock, sampleRate);
  MutableProcessor().Reset();
}

}  // namespace velmor::audio
