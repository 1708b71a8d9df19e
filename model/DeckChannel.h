#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// One deck channel of the audio graph: at most one deck (sample, drums, instrument or plug-in;
// "Type" tells which), the channel strip the deck plays into, and the channel's view and
// sequencing settings. Main thread only.
class DeckChannel : public audio::model::NodeGroup {
 public:
  // What "SelectedPadAutomationParameters" holds per pad.
  static constexpr std::size_t kPadCount = 16;

  // Attached by the engine's selected-deck-channel context; "PreviewNote" plays through it.
  class SelectedDeckChannelContextInterface : public data::DataGroup::ControllerInterface {
   public:
    // Plays a preview note on the note channel of the deck channel.
    virtual void PreviewNote(std::int32_t channel, std::int32_t note, std::uint8_t velocity) = 0;
  };

  DeckChannel();
  ~DeckChannel() override;

  // Loads the file into the deck the "Type" names: an instrument or a plug-in. Nothing for an
  // empty path or a deck that takes no file this way.
  void LoadFile(const std::string& path);
  // Whether the channel's deck plays notes from a keyboard: instruments and plug-ins always,
  // sample and drums decks while one of their pads is in keyboard mode.
  bool IsKeyboardPlayable() const;
  // Points every pad's (or one pad's) automation entry at the pad strip's level, recorded for
  // undo even when the list stays the same.
  void ResetPadAutomationParameters(const data::CallerID* caller);
  void ResetPadAutomationParameter(int pad, const data::CallerID* caller);

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<bool>& Renamed() const { return *renamed_; }
  // "Sample", "Drums", "Instrument" or "Plugin", compared byte for byte; empty without a deck.
  data::DataValue<std::string>& Type() const { return *type_; }
  data::DataValue<std::string>& SelectedAutomationParameter() const { return *selectedAutomationParameter_; }
  data::DataValue<std::int32_t>& PadAutomationViewIndex() const { return *padAutomationViewIndex_; }
  data::DataValue<std::vector<std::string>>& SelectedPadAutomationParameters() const {
    return *selectedPadAutomationParameters_;
  }
  data::DataValue<double>& Height() const { return *height_; }
  data::DataValue<std::int32_t>& StepsPerQuarterNote() const { return *stepsPerQuarterNote_; }
  data::DataValue<double>& GrooveAmount() const { return *grooveAmount_; }
  data::DataValue<std::string>& SelectedGrooveTemplate() const { return *selectedGrooveTemplate_; }
  data::DataValue<bool>& DeckSourcePropertiesChanged() const { return *deckSourcePropertiesChanged_; }

 private:
  // The level endpoint of the pad's strip in the channel's pad deck; empty without one.
  std::string PadLevelEndpoint(int pad) const;
  data::CommandResponse HandlePreviewNote(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* name_;
  data::DataValue<bool>* renamed_;
  data::DataValue<std::string>* type_;
  data::DataValue<std::string>* selectedAutomationParameter_;
  data::DataValue<std::int32_t>* padAutomationViewIndex_;
  data::DataValue<std::vector<std::string>>* selectedPadAutomationParameters_;
  data::DataValue<double>* height_;
  data::DataValue<std::int32_t>* stepsPerQuarterNote_;
  data::DataValue<double>* grooveAmount_;
  data::DataValue<std::string>* selectedGrooveTemplate_;
  data::DataValue<bool>* deckSourcePropertiesChanged_;
};

}  // namespace velmor::tidewheel::model
