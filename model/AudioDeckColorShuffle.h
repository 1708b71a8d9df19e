#pragma once

namespace velmor::tidewheel::model {

class AudioDeckColorCollection;

// Puts the collection's "Colors" into a uniformly random order, drawn from a Mersenne twister
// seeded from the system's random device, and sets "CurrentColorIndex" to 0. A collection
// without those values is left as it is. Main thread.
void ShuffleAudioDeckColors(AudioDeckColorCollection& collection);

}  // namespace velmor::tidewheel::model
