#include "model/CoreDataGroup.h"

namespace velmor::data {

CoreDataGroup::CoreDataGroup()
    : DataGroup("core",
                "This is the parent of all other data groups and should almost certainly contain no DataValue objects.",
                {{"application", Cardinality::One}}) {
  SetId(0);
}

CoreDataGroup::~CoreDataGroup() = default;

}  // namespace velmor::data
