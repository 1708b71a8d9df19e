#include "model/DeckChannel.h"

#include <limits>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

}  // namespace

DeckChannel::DeckChannel()
    : NodeGroup("deckChannel", "Deck channel group",
                {{"drumsDeck", Cardinality::One},
                 {"instrumentDeck", Cardinality::One},
                 {"pluginDeck", Cardinality::One},
                 {"sourceDeck", Cardinality::One},
                 {"effectsUnit", Cardinality::One},
                 {"channelStrip", Cardinality::One},
                 {"cacheNode", Cardinality::One},
                 {"connection", Cardinality::Many}}),
      name_(DeclareUndoableValue(*this, "Name", std::string(), "Name of this deck channel")),
      renamed_(DeclareUndoableValue(*this, "Renamed", false, "Whether the deck had been renamed")),
      type_(DeclareUndoableValue(*this, "Type", std::string(),
                                 "Type of this deck channel, Drums/Sample/Instrument/Plugin.")) {
  DeclareTransientValue(*this, "Parameters", std::vector<std::int32_t>{},
                        "The list of automatable deck parameters in this channel in ids");
  DeclareTransientValue(*this, "PadParameters", std::vector<std::int32_t>{},
                        "The list of automatable pad parameters in this channel in ids");
  selectedAutomationParameter_ =
      DeclareTransientValue(*this, "SelectedAutomationParameter", std::string("channelStrip.level.Gain"),
                            "The endpoint of the selected automated deck parameter");
  padAutomationViewIndex_ = DeclareTransientValue(*this, "PadAutomationViewIndex", std::int32_t{-1},
                                                  "The index of the pad whose automation is currently shown.");
  selectedPadAutomationParameters_ =
      DeclareTransientValue(*this, "SelectedPadAutomationParameters", std::vector<std::string>(kPadCount),
                            "The endpoints of the selected automated pad parameters");
  // The largest finite double stands for a channel whose height the view has not chosen yet.
  height_ = DeclareTransientValue(
      *this, "Height", std::numeric_limits<double>::max(),
      "Height of resizable deck channels (with piano roll sequence) in the view when expanded");
  stepsPerQuarterNote_ = DeclareTransientValue(*this, "StepsPerQuarterNote", std::int32_t{4},
                                               "The number of steps displayed per quarter note for the deck");
  DeclareTransientValue(*this, "Armed", false,
                        "Whether the deck is armed for input or not. Currently based on selection and must not set "
                        "manually.");
  grooveAmount_ =
      DeclareUndoableValue(*this, "GrooveAmount", 0.0,
                           "The amount of the groove to apply to sequences in this deck, from 0.0 to 1.0");
  SetLinearRange(*grooveAmount_, 0.0, 1.0, 0.0);
  DeclareTransientValue(*this, "AvailableGrooveTemplates", std::vector<std::string>{"16", "8"},
                        "The current available groove templates that can be applied to a deck.");
  selectedGrooveTemplate_ =
      DeclareUndoableValue(*this, "SelectedGrooveTemplate", std::string("16"), "The active groove template.");
  DeclareTransientValue(*this, "ViewOrder", std::int32_t{0}, "The view order of this deck relative to other decks.");
  DeclareTransientValue(*this, "BarModeEnabled", false,
                        "Whether or not to use the bar mode view for automation parameters.");
  deckSourcePropertiesChanged_ = DeclareTransientValue(*this, "DeckSourcePropertiesChanged", false,
                                                       "Whether any of current deck source properties has changed.");
  DeclareTransientValue(*this, "WaveformViewDetailLevels", std::vector<double>{197.5},
                        "A fixed set of numbers that defines the detail levels of the waveform view (normalised to "
                        "120BPM). This data value should never be changed at runtime.");
}

DeckChannel::~DeckChannel() = default;

}  // namespace velmor::tidewheel::model
