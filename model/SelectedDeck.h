#pragma once

#include <array>
#include <cstddef>

#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// Which piano pads of the selected deck are held down: one value per MIDI note number.
class SelectedDeck : public data::DataGroup {
 public:
  static constexpr std::size_t kPadCount = 128;

  SelectedDeck();

  // The value of pad n (0 to 127), found without a search by name.
  data::DataValue<bool>& PianoPadPressed(std::size_t pad) const { return *pads_.at(pad); }

 private:
  std::array<data::DataValue<bool>*, kPadCount> pads_{};
};

}  // namespace velmor::tidewheel::model
