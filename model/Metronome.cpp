#include "model/Metronome.h"

#include <cstdint>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareSavedUndoableValue;
using tidewheel::model::DeclareTransientValue;

}  // namespace

Metronome::Metronome()
    : NodeGroup(
          "metronome", "The metronome",
          {{"sampler", Cardinality::One}, {"sampleMetronome", Cardinality::One}, {"connection", Cardinality::Many}}) {
  DeclareTransientValue(*this, "ProjectBeat", std::int32_t{0}, "The scene/arrangement beat count.");
}

Metronome::~Metronome() = default;

SampleMetronomeNode::SampleMetronomeNode() : Node("sampleMetronome", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "Beat", std::int32_t{0}, "The sample beat count.");
}

OscillatorNode::OscillatorNode() : Node("oscillator", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "Frequency", 440.0, "The frequency of the oscillation in Hz");
  DeclareSavedUndoableValue(*this, "Mute", false, "Whether or not the node is muted");
  DeclareTransientValue(*this, "FakeSilence", false, "Forces marking the output as silent, even if it's not");
}

}  // namespace velmor::audio::model
