#pragma once

#include "model/AudioNode.h"

namespace velmor::audio::model {

// The master channel's click: a sampler with the click sounds and a sample metronome that
// counts beats, driven by the transport's metronome controller.
class Metronome : public NodeGroup {
 public:
  Metronome();
  ~Metronome() override;
};

// Counts the beats of the click; the engine reports the count.
class SampleMetronomeNode : public Node {
 public:
  SampleMetronomeNode();
};

// A tone generator.
class OscillatorNode : public Node {
 public:
  OscillatorNode();
};

}  // namespace velmor::audio::model
