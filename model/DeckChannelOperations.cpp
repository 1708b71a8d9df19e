#include "model/DeckChannelOperations.h"

#include <algorithm>

#include "model/ChannelStrip.h"
#include "model/DeckChannel.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

ScopedDeckSourcePropertiesRestore::ScopedDeckSourcePropertiesRestore(DeckChannel* channel, bool saved)
    : channel_(channel), saved_(saved) {}

ScopedDeckSourcePropertiesRestore::~ScopedDeckSourcePropertiesRestore() {
  if (channel_ != nullptr && channel_->DeckSourcePropertiesChanged().Get() != saved_) {
    channel_->DeckSourcePropertiesChanged().Set(saved_, nullptr);
  }
}

void SetDeckEffectSlotCounts(data::DataGroup& deck, const std::vector<std::int32_t>& counts) {
  for (const ChannelStrip* strip : GetChannelStrips(deck)) SetStripEffectSlotCounts(*strip, counts);
}

}  // namespace velmor::tidewheel::model
