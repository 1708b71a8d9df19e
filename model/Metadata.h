#pragma once

#include <string>

#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

// The descriptive texts of the loaded project file ("album", "artist", ...). It has no fixed
// values: each text becomes a value when the file's metadata is first read.
class Metadata : public data::DataGroup {
 public:
  Metadata();

  // Sets the text value of that name, creating it first when the group has none.
  void SetText(const std::string& name, const std::string& text, const data::CallerID* caller);
};

}  // namespace velmor::tidewheel::model
