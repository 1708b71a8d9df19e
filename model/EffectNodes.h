#pragma once

#include "model/AudioNode.h"

namespace velmor::audio::model {

// The model side of the effect signal processors: one node per kind, without children. Each
// value drives the real-time node's parameter of the same name; the groups hold nothing but
// their declarations. Effect-engine nodes keep every value out of saved effect files unless
// the whole tree is written; simple nodes save theirs.

// The effect engine's delay.
class DelayEffectsNode : public Node {
 public:
  DelayEffectsNode();
};

// A tempo-synced delay.
class DelayNode : public Node {
 public:
  DelayNode();
};

// The tempo-synced delay with a combo filter on its repeats.
class EchoNode : public Node {
 public:
  EchoNode();
};

// A plain delay line measured in samples, optionally reported as latency.
class DelayLineNode : public Node {
 public:
  DelayLineNode();
};

// The effect engine's modulated delay (chorus and flanger sounds).
class ModDelayEffectsNode : public Node {
 public:
  ModDelayEffectsNode();
};

// A tempo-synced flanger.
class FlangerNode : public Node {
 public:
  FlangerNode();
};

// A tempo-synced phaser.
class PhaserNode : public Node {
 public:
  PhaserNode();
};

// A low- or high-pass filter swept by a tempo-synced LFO.
class ModulatedFilterNode : public Node {
 public:
  ModulatedFilterNode();
};

// An algorithmic reverb.
class ReverbNode : public Node {
 public:
  ReverbNode();
};

// The effect engine's convolution reverb.
class IRConvolutionReverbNode : public Node {
 public:
  IRConvolutionReverbNode();
};

// The effect engine's brake: rollout to a stop, spin-up, spin-back and a post-effect echo.
class BrakeEffectsNode : public Node {
 public:
  BrakeEffectsNode();
};

// A tempo-synced brake.
class BrakerNode : public Node {
 public:
  BrakerNode();
};

// The effect engine's repeater: captures audio and replays it.
class RepeaterEffectsNode : public Node {
 public:
  RepeaterEffectsNode();
};

// Downsampling and bit reduction.
class CrusherNode : public Node {
 public:
  CrusherNode();
};

}  // namespace velmor::audio::model
