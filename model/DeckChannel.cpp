#include "model/DeckChannel.h"

#include <algorithm>
#include <limits>

#include "model/CommandParameters.h"
#include "model/InstrumentDeck.h"
#include "model/Navigation.h"
#include "model/PluginDeck.h"
#include "model/PluginNode.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

constexpr std::int32_t kDefaultPreviewVelocity = 100;

// A pad deck's keyboard mode is on while one of its pads is chosen for it.
bool InKeyboardMode(const data::DataGroup* deck, const char* missing) {
  if (deck == nullptr) {
    VELMOR_LOG_ERROR(Model) << missing;  // an ERROR line runs the error hook too
    return false;
  }
  const auto* pad = data::GetTypedValue<std::int32_t>(*deck, "KeyboardModePadIndex");
  return pad != nullptr && pad->Get() >= 0;
}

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
  AddCommand("PreviewNote", "Preview a note", &DeckChannel::HandlePreviewNote);
}

DeckChannel::~DeckChannel() = default;

void DeckChannel::LoadFile(const std::string& path) {
  if (path.empty()) return;
  const std::string& type = type_->Get();
  if (type == "Instrument") {
    if (auto* deck = GetInstrumentDeck(*this)) deck->SetInstrument(path, nullptr);
  } else if (type == "Plugin") {
    PluginDeck* deck = GetPluginDeck(*this);
    if (PluginNode* plugin = deck != nullptr ? GetPlugin(*deck) : nullptr) plugin->LoadPlugin(path, true, "");
  }
}

bool DeckChannel::IsKeyboardPlayable() const {
  const std::string& type = type_->Get();
  if (type == "Instrument" || type == "Plugin") return true;
  if (type == "Sample") return InKeyboardMode(GetChild("sourceDeck", 0), "Deck channel does not contain a sample deck.");
  if (type == "Drums") return InKeyboardMode(GetChild("drumsDeck", 0), "Deck channel does not contain a drums deck.");
  return false;
}

std::string DeckChannel::PadLevelEndpoint(int pad) const {
  const char* key = GetChild("drumsDeck", 0) != nullptr ? "drumsDeck"
                    : GetChild("sourceDeck", 0) != nullptr ? "sourceDeck"
                                                           : nullptr;
  if (key == nullptr) return std::string();
  return std::string(key) + ".channelStrip[" + std::to_string(pad) + "].level.Gain";
}

void DeckChannel::ResetPadAutomationParameters(const data::CallerID* caller) {
  std::vector<std::string> list = selectedPadAutomationParameters_->Get();
  for (std::size_t pad = 0; pad < list.size(); ++pad) list[pad] = PadLevelEndpoint(static_cast<int>(pad));
  selectedPadAutomationParameters_->Set(std::move(list), caller, true, false);
}

void DeckChannel::ResetPadAutomationParameter(int pad, const data::CallerID* caller) {
  std::vector<std::string> list = selectedPadAutomationParameters_->Get();
  if (pad >= 0 && static_cast<std::size_t>(pad) < list.size()) list[pad] = PadLevelEndpoint(pad);
  selectedPadAutomationParameters_->Set(std::move(list), caller, true, false);
}

data::CommandResponse DeckChannel::HandlePreviewNote(const data::DataCommand& command, const data::CallerID&) {
  const auto channel = IntParameter(command, "channel");
  if (!channel) {
    return data::CommandResponse::InvalidCommand(
        "A preview note command will always contain a valid note channel parameter");
  }
  const auto note = IntParameter(command, "note_number");
  if (!note) {
    return data::CommandResponse::InvalidCommand(
        "A preview note command will always contain a valid note number parameter");
  }
  // A note event carries 8 bits of velocity: out-of-range values are clamped, not wrapped.
  const std::int32_t velocity = std::clamp(IntParameter(command, "velocity").value_or(kDefaultPreviewVelocity), 0, 255);
  if (auto* context = GetControllerInterface<SelectedDeckChannelContextInterface>()) {
    context->PreviewNote(*channel, *note, static_cast<std::uint8_t>(velocity));
  }
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
