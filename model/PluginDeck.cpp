#include "model/PluginDeck.h"

#include <cstdint>
#include <vector>

#include "model/ValueDeclarations.h"
#include "velmor/audio/Chord.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

PluginDeck::PluginDeck()
    : NodeGroup("pluginDeck", "Plugin deck group",
                {{"connection", Cardinality::Many}, {"gain", Cardinality::Many}, {"plugin", Cardinality::One}}) {
  DeclareSavedUndoableValue(*this, "AutoChordEnabled", false,
                            "Indicates whether the Auto Chord is enabled for this deck.");
  DeclareSavedUndoableValue(*this, "AutoChordType", musical_theory::Chord::Type::TRIADS,
                            "The type of the chord used for Auto Chords on this deck.");
  DeclareSavedUndoableValue(*this, "AutoChordTiming", 0.0, "The amount of spacing between notes in the chord.");
  DeclareSavedUndoableValue(*this, "AutoChordVelocity", 0.0,
                            "The velocity difference between the root note and last chord note.");
  DeclareSavedUndoableValue(*this, "PlayInKey", true,
                            "Indicates whether the Plugin should play all notes in a key/scale.");
  DeclareTransientValue(*this, "PadPressed", std::vector<std::int32_t>{},
                        "A vector indicating whether the pad at the i'th index is pressed");
}

PluginDeck::~PluginDeck() = default;

}  // namespace velmor::tidewheel::model
