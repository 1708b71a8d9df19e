#pragma once

#include "model/AudioNode.h"

namespace velmor::audio::model {

// The mixer and filter nodes of channel strips, the master channel and effect slots. Each
// value whose name equals a parameter of the node's real-time node drives that parameter.

// Input gain from -12 dB to +12 dB, unity at the middle of the control.
class TrimNode : public Node {
 public:
  TrimNode();
};

// A plain gain factor.
class GainNode : public Node {
 public:
  GainNode();
};

// Stereo position from -1 (left) to +1 (right).
class PanNode : public Node {
 public:
  PanNode();
};

// The channel fader: amplitude 0 to 1 on a cubic control.
class LevelNode : public Node {
 public:
  LevelNode();
};

// Reports the real-time meter's peaks.
class LevelMeterNode : public Node {
 public:
  LevelMeterNode();
};

// Fades the signal in time with a tempo.
class AutoFaderNode : public Node {
 public:
  AutoFaderNode();
};

// The master channel's limiter.
class BasicLimiterNode : public Node {
 public:
  BasicLimiterNode();
};

// Low shelf, mid bell and high shelf; frequencies in Hz, gains in dB.
class ThreeBandEQNode : public Node {
 public:
  ThreeBandEQNode();
};

// A three-band isolator whose band gains are amplitude factors and whose bands can be killed.
class IsolatorEQNode : public Node {
 public:
  IsolatorEQNode();
};

// One second-order filter; Type picks the shape (0 low-pass to 8 high shelf).
class BiquadFilterNode : public Node {
 public:
  BiquadFilterNode();
};

// Moves between the low-pass (below 0) and the high-pass (above 0) filter.
class ComboFilterNode : public Node {
 public:
  ComboFilterNode();
};

// Sits before the effect of an effect slot.
class PreEffectNode : public Node {
 public:
  PreEffectNode();
};

// Sits after the effect of an effect slot.
class PostEffectNode : public Node {
 public:
  PostEffectNode();
};

}  // namespace velmor::audio::model
