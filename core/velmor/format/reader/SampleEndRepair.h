#pragma once

namespace velmor::tidewheel::model {
class Arrangement;
}

namespace velmor::format {

// Files from before format 62 stored the end positions of audio clips' samples in a way that no
// longer fits the clip lengths: after such a file is read, each sample of a clip of an audio
// track ends the clip's length (at the project's tempo) after its start, or before it when the
// sample is reversed. A clip whose sample cannot be found is skipped.
void RepairSampleEndPositions(const tidewheel::model::Arrangement& arrangement, double bpm);

}  // namespace velmor::format
