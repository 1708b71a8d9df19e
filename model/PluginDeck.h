#pragma once

#include "model/AudioNode.h"

namespace velmor::tidewheel::model {

// Plays a hosted plug-in through its "plugin" node, with the deck's keyboard settings.
class PluginDeck : public audio::model::NodeGroup {
 public:
  PluginDeck();
  ~PluginDeck() override;
};

}  // namespace velmor::tidewheel::model
