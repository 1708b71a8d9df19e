#include "model/DeckNodes.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

}  // namespace

MuteSoloNode::MuteSoloNode() : Node("muteSolo", "MuteSolo Node", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "Muted", false, "Whether or not the channel is muted");
  DeclareSavedUndoableValue(*this, "Soloed", false, "Whether or not the channel is soloed");
  DeclareSavedUndoableValue(*this, "SoloedOut", false,
                            "Whether or not the channel is soloed out because other channels were soloed");
}

EffectSwitchNode::EffectSwitchNode() : Node("effectSwitch", "EffectSwitch Node", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "EffectOn", false,
                            "Whether the effect switch routes the effect to the output or not");
}

Preview::Preview()
    : NodeGroup("preview", "",
                {{"sampler", Cardinality::One}, {"previewGain", Cardinality::One}, {"connection", Cardinality::Many}}) {
}

Preview::~Preview() = default;

AudioDeckColorCollection::AudioDeckColorCollection()
    : DataGroup("audioDeckColorCollection", "", data::ALLOW_NO_CHILDREN) {}

AudioDeckColorCollection::~AudioDeckColorCollection() = default;

}  // namespace velmor::tidewheel::model
