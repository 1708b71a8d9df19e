#include "model/Mixer.h"

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

Mixer::Mixer()
    : DataGroup("mixer", "Mixer View Data", data::ALLOW_NO_CHILDREN),
      showMixerView_(DeclareTransientValue(*this, "ShowMixerView", false, "Whether or not to display the Mixer View")),
      scrollPosition_(
          DeclareTransientValue(*this, "ScrollPosition", 0.0, "The horizontal scroll position in the Mixer View")),
      expandedDecks_(
          DeclareTransientValue(*this, "ExpandedDecks", std::vector<data::Id>{},
                                "The deck channel data ids of the decks which are expanded in the Mixer View")),
      deckMixersCollapsed_(DeclareTransientValue(*this, "DeckMixersCollapsed", false,
                                                 "Whether the scene deck channel strips are collapsed")),
      activeFocusArea_(
          DeclareTransientValue(*this, "ActiveFocusArea", FocusArea::TRACKS, "What focus area has active focus")) {}

}  // namespace velmor::tidewheel::model
