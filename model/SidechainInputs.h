#pragma once

namespace velmor::data {
class DataGroup;
}

namespace velmor::tidewheel::model {

// After a channel strip, deck channel or audio track was copied: makes every compressor in the
// group's effects units rebuild the sidechain connections that its copied "SidechainEndpoint"
// names. Units without slots, slots without an effect and effects without a compressor are
// skipped. Main thread.
void RestoreSidechainInputs(data::DataGroup& group);

}  // namespace velmor::tidewheel::model
