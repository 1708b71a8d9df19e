#include "model/DeckNodes.h"

#include <array>

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

constexpr const char* kSoloNeedsFlag =
    "The Solo command requires a boolean parameter that determines whether or not the CTRL modifier has been pressed "
    "during the mouse click.";
constexpr const char* kUnsoloNeedsFlag =
    "The Unsolo command requires a boolean parameter that determines whether or not the CTRL modifier has been "
    "pressed during the mouse click.";

// The default palette of audio decks as red, green and blue bytes.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPaletteBytes = {{{248, 130, 26},
                                                                       {15, 136, 202},
                                                                       {220, 29, 73},
                                                                       {141, 198, 63},
                                                                       {219, 78, 39},
                                                                       {23, 59, 162},
                                                                       {43, 182, 115},
                                                                       {192, 38, 38},
                                                                       {250, 195, 19},
                                                                       {78, 182, 72},
                                                                       {22, 48, 139},
                                                                       {31, 173, 38},
                                                                       {206, 53, 158},
                                                                       {29, 190, 189},
                                                                       {0, 104, 56},
                                                                       {71, 75, 160}}};

std::vector<Color> DefaultPalette() {
  std::vector<Color> colors;
  for (const auto& [red, green, blue] : kPaletteBytes) colors.push_back(Color::FromRgbBytes(red, green, blue));
  return colors;
}

}  // namespace

MuteSoloNode::MuteSoloNode() : Node("muteSolo", "MuteSolo Node", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "Muted", false, "Whether or not the channel is muted");
  DeclareSavedUndoableValue(*this, "Soloed", false, "Whether or not the channel is soloed");
  DeclareSavedUndoableValue(*this, "SoloedOut", false,
                            "Whether or not the channel is soloed out because other channels were soloed");
  AddCommand("Solo", "Solo a deck", "id-command-deck-solo", &MuteSoloNode::HandleSolo);
  AddCommand("Unsolo", "Unsolo a deck", "id-command-deck-unsolo", &MuteSoloNode::HandleUnsolo);
}

MuteSoloNode::~MuteSoloNode() = default;

data::CommandResponse MuteSoloNode::HandleSolo(const data::DataCommand& command, const data::CallerID& caller) {
  const auto add = BoolParameter(command, "add");
  if (!add) return data::CommandResponse::InvalidCommand(kSoloNeedsFlag);
  SoloCallbacks.Invoke(*add, &caller);
  return data::CommandResponse{};
}

data::CommandResponse MuteSoloNode::HandleUnsolo(const data::DataCommand& command, const data::CallerID& caller) {
  const auto removeSingle = BoolParameter(command, "remove_single");
  if (!removeSingle) return data::CommandResponse::InvalidCommand(kUnsoloNeedsFlag);
  UnsoloCallbacks.Invoke(*removeSingle, &caller);
  return data::CommandResponse{};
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

PreviewGainNode::PreviewGainNode() : Node("previewGain", "Preview Gain Node", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "Gain", 1.0, "The gain applied to the input audio");
}

AudioDeckOutputConnections::AudioDeckOutputConnections()
    : DataGroup("audioDeckOutputConnections", "", {{"connection", Cardinality::Many}}) {}

AudioDeckOutputConnections::~AudioDeckOutputConnections() = default;

AudioDeckColorCollection::AudioDeckColorCollection()
    : DataGroup("audioDeckColorCollection", "", data::ALLOW_NO_CHILDREN),
      currentColorIndex_(DeclareTransientValue(*this, "CurrentColorIndex", std::int32_t{0},
                                               "The index of the next available color from the color palete")),
      colors_(DeclareTransientValue(*this, "Colors", DefaultPalette(),
                                    "The list of colors we can assign to audio decks")) {}

AudioDeckColorCollection::~AudioDeckColorCollection() = default;

Color AudioDeckColorCollection::TakeNextColor() {
  const std::vector<Color> colors = colors_->Get();
  // A client may have emptied the palette or set a negative index.
  if (colors.empty()) return Color{1.0, 0.0, 1.0, 0.8};
  const auto count = static_cast<std::int64_t>(colors.size());
  const std::int64_t index = ((currentColorIndex_->Get() % count) + count) % count;
  currentColorIndex_->Set(static_cast<std::int32_t>((index + 1) % count), nullptr);
  return colors[static_cast<std::size_t>(index)];
}

}  // namespace velmor::tidewheel::model
