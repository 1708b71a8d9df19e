#include "model/AudioDeckColorShuffle.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "model/DeckNodes.h"
#include "velmor/Color.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

void ShuffleAudioDeckColors(AudioDeckColorCollection& collection) {
  auto* colors = data::GetTypedValue<std::vector<Color>>(collection, "Colors");
  auto* index = data::GetTypedValue<std::int32_t>(collection, "CurrentColorIndex");
  if (colors == nullptr || index == nullptr) return;
  std::vector<Color> shuffled = colors->Get();
  std::mt19937 generator{std::random_device{}()};
  std::shuffle(shuffled.begin(), shuffled.end(), generator);
  colors->Set(shuffled, nullptr);
  index->Set(0, nullptr);
}

}  // namespace velmor::tidewheel::model
