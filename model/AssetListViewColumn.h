#pragma once

#include <cstdint>

#include "model/AssetAttribute.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// One column of the library's asset list, saved and loaded with the settings.
class AssetListViewColumn : public data::DataGroup {
 public:
  AssetListViewColumn();

  data::DataValue<library::AssetAttribute>& Attribute() const { return *attribute_; }
  data::DataValue<double>& Width() const { return *width_; }
  data::DataValue<std::int32_t>& Order() const { return *order_; }

 private:
  data::DataValue<library::AssetAttribute>* attribute_;
  data::DataValue<double>* width_;
  data::DataValue<std::int32_t>* order_;
};

}  // namespace velmor::tidewheel::model
