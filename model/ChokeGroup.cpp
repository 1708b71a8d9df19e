#include "model/ChokeGroup.h"

#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

ChokeGroup::ChokeGroup()
    : DataGroup("chokeGroup",
                "Represents a choke group for a sampler. Choke groups are samples which cannot be played together.",
                data::ALLOW_NO_CHILDREN),
      // Recorded for undo; written only in the full form of the tree.
      sampleIndices_(AddValue<std::vector<std::int32_t>>("SampleIndices", {},
                                                         "The sample indices which belong in this choke group.",
                                                         false, true)) {}

ChokeGroup::~ChokeGroup() = default;

}  // namespace velmor::audio::model
