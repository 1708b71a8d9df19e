#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/Color.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// The mute and solo state of a channel strip. "Solo" and "Unsolo" only carry the request: the
// engine's mute/solo controller applies the solo rules across the strips.
class MuteSoloNode : public audio::model::Node {
 public:
  MuteSoloNode();
  ~MuteSoloNode() override;

  // "Solo": (whether the CTRL modifier was held, so the solo adds to the others; caller).
  data::CallbackHandleList<bool, const data::CallerID*> SoloCallbacks;
  // "Unsolo": (whether the CTRL modifier was held, so only this one is unsoloed; caller).
  data::CallbackHandleList<bool, const data::CallerID*> UnsoloCallbacks;

 private:
  data::CommandResponse HandleSolo(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleUnsolo(const data::DataCommand& command, const data::CallerID& caller);
};

// Routes an effect slot's effect to its output, or not.
class EffectSwitchNode : public audio::model::Node {
 public:
  EffectSwitchNode();
};

// The library preview player of the master channel: a sampler and its gain. The engine's
// preview controller listens to the lists.
class Preview : public audio::model::NodeGroup {
 public:
  Preview();
  ~Preview() override;

  // Stop any preview and play the file.
  data::CallbackHandleList<const std::string&> PlayCallbacks;
  // End the preview.
  data::CallbackHandleList<> StopCallbacks;
  // Stop the preview that plays, else play the file.
  data::CallbackHandleList<const std::string&> TogglePlayCallbacks;
};

// The gain of the library preview.
class PreviewGainNode : public audio::model::Node {
 public:
  PreviewGainNode();
};

// Holds the connections from audio decks to their outputs.
class AudioDeckOutputConnections : public data::DataGroup {
 public:
  AudioDeckOutputConnections();
  ~AudioDeckOutputConnections() override;
};

// The palette from which new audio decks take their colours, in turn.
class AudioDeckColorCollection : public data::DataGroup {
 public:
  AudioDeckColorCollection();
  ~AudioDeckColorCollection() override;

  // The colour at "CurrentColorIndex" (modulo the palette's size), moving the index on to the
  // next one; magenta at 80 % from an empty palette.
  Color TakeNextColor();

 private:
  data::DataValue<std::int32_t>* currentColorIndex_;
  data::DataValue<std::vector<Color>>* colors_;
};

}  // namespace velmor::tidewheel::model
