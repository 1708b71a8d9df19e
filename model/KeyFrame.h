#pragma once

#include <cstdint>

#include "velmor/data/DataGroup.h"
#include "velmor/data/SortedDataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// One point of an automation curve. Its interpolation and curvature shape the segment from it
// to the next key frame. Siblings stay ordered by time; equal times keep the order of addition.
class KeyFrame : public data::DataGroup, public data::SortedDataGroup {
 public:
  enum class InterpolationMethod : std::int32_t {
    Step = 0,
    Linear = 1,
    Curved = 2,
  };

  KeyFrame();
  ~KeyFrame() override;

  data::DataValue<double>& Time() const { return *time_; }
  data::DataValue<double>& Value() const { return *value_; }
  data::DataValue<InterpolationMethod>& Interpolation() const { return *interpolation_; }
  data::DataValue<double>& Curvature() const { return *curvature_; }

  data::DataValueBase* GetSortValue() override;
  // Strictly earlier in time; false against groups that are not key frames.
  bool SortsBefore(const data::SortedDataGroup& other) const override;

 private:
  data::DataValue<double>* time_;
  data::DataValue<double>* value_;
  data::DataValue<InterpolationMethod>* interpolation_;
  data::DataValue<double>* curvature_;
};

}  // namespace velmor::tidewheel::model
