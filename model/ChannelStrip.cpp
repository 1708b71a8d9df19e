#include "model/ChannelStrip.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

}  // namespace

ChannelStrip::ChannelStrip()
    : NodeGroup("channelStrip", "A channel strip",
                {{"trim", Cardinality::One},
                 {"threeBandEQ", Cardinality::One},
                 {"comboFilter", Cardinality::One},
                 {"pan", Cardinality::One},
                 {"level", Cardinality::One},
                 {"effectsUnit", Cardinality::Many},
                 {"levelMeter", Cardinality::One},
                 {"muteSolo", Cardinality::One},
                 {"recorder", Cardinality::One},
                 {"connection", Cardinality::Many}}) {
  DeclareTransientValue(*this, "SelectedFilterPanDropdownIndex", std::int32_t{0},
                        "The currently selected index of the dropdown for the filter and pan knob.");
}

ChannelStrip::~ChannelStrip() = default;

std::vector<data::DataGroup::ChildType> AppendChannelStripChildTypes(std::vector<data::DataGroup::ChildType> types) {
  types.push_back({"channelStrip", Cardinality::One});
  types.push_back({"cacheNode", Cardinality::One});
  types.push_back({"connection", Cardinality::Many});
  return types;
}

}  // namespace velmor::tidewheel::model
