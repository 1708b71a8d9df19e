#pragma once

#include <cstdint>
#include <vector>

namespace velmor::data {
class DataGroup;
}

namespace velmor::tidewheel::model {

class DeckChannel;

// Puts a deck channel's "DeckSourcePropertiesChanged" back to its saved state when the scope
// ends, so loading content through a command does not count as the user editing the deck.
class ScopedDeckSourcePropertiesRestore {
 public:
  // The channel may be null: then nothing is restored.
  ScopedDeckSourcePropertiesRestore(DeckChannel* channel, bool saved);
  ~ScopedDeckSourcePropertiesRestore();
  ScopedDeckSourcePropertiesRestore(const ScopedDeckSourcePropertiesRestore&) = delete;
  ScopedDeckSourcePropertiesRestore& operator=(const ScopedDeckSourcePropertiesRestore&) = delete;

 private:
  DeckChannel* channel_;
  bool saved_;
};

// Gives effects unit i of every channel strip of the deck counts[i] effect slots; units
// beyond the counts keep theirs. Counts are held within what one unit may hold.
void SetDeckEffectSlotCounts(data::DataGroup& deck, const std::vector<std::int32_t>& counts);

}  // namespace velmor::tidewheel::model
