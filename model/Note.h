#pragma once

#include <cstdint>
#include <memory>

#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// One note of a note sequence. Start and Duration count in the sequence's time base (ticks
// or seconds). Main thread.
class Note : public data::DataGroup {
 public:
  Note();

  data::DataValue<std::uint32_t>& Channel() const { return *channel_; }
  data::DataValue<double>& Duration() const { return *duration_; }
  data::DataValue<std::int32_t>& Number() const { return *number_; }
  data::DataValue<double>& Start() const { return *start_; }
  data::DataValue<std::uint32_t>& Velocity() const { return *velocity_; }

 private:
  data::DataValue<std::uint32_t>* channel_;
  data::DataValue<double>* duration_;
  data::DataValue<std::int32_t>* number_;
  data::DataValue<double>* start_;
  data::DataValue<std::uint32_t>* velocity_;
};

// A new note outside any tree, owned by the caller, with the five values set.
std::unique_ptr<Note> MakeNote(std::int32_t channel, std::int32_t number, double start, double duration,
                               std::int32_t velocity);
// A new note outside any tree with the values of another, under a fresh identifier.
std::unique_ptr<Note> CopyNote(const Note& note);

}  // namespace velmor::tidewheel::model
