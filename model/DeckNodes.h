#pragma once

#include "model/AudioNode.h"

namespace velmor::tidewheel::model {

// The mute and solo state of a channel strip; the engine's mute/solo controller applies the
// solo rules across the strips.
class MuteSoloNode : public audio::model::Node {
 public:
  MuteSoloNode();
};

// Routes an effect slot's effect to its output, or not.
class EffectSwitchNode : public audio::model::Node {
 public:
  EffectSwitchNode();
};

// The library preview player of the master channel: a sampler and its gain.
class Preview : public audio::model::NodeGroup {
 public:
  Preview();
  ~Preview() override;
};

// The palette from which new audio decks take their colours.
class AudioDeckColorCollection : public data::DataGroup {
 public:
  AudioDeckColorCollection();
  ~AudioDeckColorCollection() override;
};

}  // namespace velmor::tidewheel::model
