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
  for (ChannelStrip* strip : GetChannelStrips(deck)) {
    std::size_t index = 0;
    for (EffectsUnit* unit : EffectsUnitChildren(*strip)) {
      if (index >= counts.size()) break;
      unit->SetNumEffectSlots(std::clamp(counts[index++], 0, EffectsUnit::kMaxEffectSlots));
    }
  }
}

}  // namespace velmor::tidewheel::model
