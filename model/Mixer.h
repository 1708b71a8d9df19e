#pragma once

#include <cstdint>
#include <vector>

#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// The state of the project's mixer view, shared by the view and the engine.
class Mixer : public data::DataGroup {
 public:
  // The mixer's focus areas, numbered as the view's mixer focus numbers them.
  enum class FocusArea : std::int32_t {
    SCENE_DECKS = 0,
    DECK_PADS = 1,
    TRACKS = 2,
  };

  Mixer();

  data::DataValue<bool>& ShowMixerView() const { return *showMixerView_; }
  data::DataValue<double>& ScrollPosition() const { return *scrollPosition_; }
  // Identifiers of deck-channel groups of the same project.
  data::DataValue<std::vector<data::Id>>& ExpandedDecks() const { return *expandedDecks_; }
  data::DataValue<bool>& DeckMixersCollapsed() const { return *deckMixersCollapsed_; }
  data::DataValue<FocusArea>& ActiveFocusArea() const { return *activeFocusArea_; }

 private:
  data::DataValue<bool>* showMixerView_;
  data::DataValue<double>* scrollPosition_;
  data::DataValue<std::vector<data::Id>>* expandedDecks_;
  data::DataValue<bool>* deckMixersCollapsed_;
  data::DataValue<FocusArea>* activeFocusArea_;
};

}  // namespace velmor::tidewheel::model
