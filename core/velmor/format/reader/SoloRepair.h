#pragma once

namespace velmor::tidewheel::model {
class AudioGraph;
}

namespace velmor::format {

// Files store "Muted" and "Soloed" only: after a project is read, "SoloedOut" is derived within
// three groups of channels, in this order. In a group where a member is soloed, every member
// that is not becomes soloed out. The groups: the deck channels' strips; the pads of each drums
// deck, whose soloed pad first solos its own deck channel; the scene track channel's strip with
// the audio track channels' strips. A channel without a strip or mute-solo node is skipped.
void RepairSoloStates(tidewheel::model::AudioGraph& audioGraph);

}  // namespace velmor::format
