#pragma once

namespace velmor::data {
class DataGroupFactory;
}

namespace velmor::tidewheel::model {

// Registers every group type of the system under its type key, in the order of the table of
// keys, so that any group can be recreated or cloned from its key alone. A key registered
// before keeps its first creator and prototype.
void RegisterGroupTypes(data::DataGroupFactory& factory);

}  // namespace velmor::tidewheel::model
