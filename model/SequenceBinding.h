#pragma once

#include <cstdint>
#include <vector>

#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// Ties a note or curve sequence of the project to the audio node that plays it, by their
// identifiers only, and holds the selection of the sequence's events.
class SequenceBinding : public data::DataGroup {
 public:
  SequenceBinding();
  ~SequenceBinding() override;

  data::DataValue<data::Id>& SequenceId() const { return *sequenceId_; }
  data::DataValue<data::Id>& TargetId() const { return *targetId_; }
  // Identifiers of notes or key frames of the sequence.
  data::DataValue<std::vector<std::int32_t>>& SelectedEvents() const { return *selectedEvents_; }

 private:
  data::CommandResponse HandleRemoveSelectedEvents(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDuplicateSelectedEvents(const data::DataCommand& command,
                                                      const data::CallerID& caller);

  data::DataValue<data::Id>* sequenceId_;
  data::DataValue<data::Id>* targetId_;
  data::DataValue<std::vector<std::int32_t>>* selectedEvents_;
};

}  // namespace velmor::tidewheel::model
