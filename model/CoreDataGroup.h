#pragma once

#include "velmor/data/DataGroup.h"

namespace velmor::data {

// The root of the application's data tree: identifier 0, and the application group as its
// only child. It holds no values.
class CoreDataGroup : public DataGroup {
 public:
  CoreDataGroup();
  ~CoreDataGroup() override;
};

}  // namespace velmor::data
