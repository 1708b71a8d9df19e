#pragma once

#include "velmor/data/Id.h"

namespace velmor::tidewheel::model {

class Scene;

// Forgets a sequence in every pattern of the scene: its note-sequence identifiers that name
// it become -1 and every binding of it is removed and destroyed.
void RemoveSequenceFromScene(Scene& scene, data::Id sequenceId);

}  // namespace velmor::tidewheel::model
