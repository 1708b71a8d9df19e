#include "model/SelectedDeck.h"

#include <string>

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

SelectedDeck::SelectedDeck()
    : DataGroup("selectedDeck", "Session-persistent data for the currently selected deck", data::ALLOW_NO_CHILDREN) {
  for (std::size_t pad = 0; pad < kPadCount; ++pad) {
    const std::string name = "PianoPadPressed" + std::to_string(pad);
    pads_[pad] = DeclareTransientValue(*this, name.c_str(), false, "Whether the piano pad is currently pressed");
  }
}

}  // namespace velmor::tidewheel::model
