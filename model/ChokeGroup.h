#pragma once

#include <cstdint>
#include <vector>

#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::audio::model {

// Samples of a sampler that cannot be played together.
class ChokeGroup : public data::DataGroup {
 public:
  ChokeGroup();
  ~ChokeGroup() override;

  data::DataValue<std::vector<std::int32_t>>& SampleIndices() const { return *sampleIndices_; }

 private:
  data::DataValue<std::vector<std::int32_t>>* sampleIndices_;
};

}  // namespace velmor::audio::model
