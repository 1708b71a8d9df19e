#pragma once

#include <string>
#include <vector>

#include "velmor/Color.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class Pattern;

// One slot of the scene grid: a loopable block holding one pattern per deck channel of the
// project, in the audio graph's deck-channel order. Positions and lengths are in ticks.
class Scene : public data::DataGroup {
 public:
  // The longest scene a command accepts: eight bars.
  static constexpr double kMaximumLength = 30720.0;

  Scene();
  ~Scene() override;

  // The "pattern" children in child order.
  std::vector<Pattern*> GetPatterns() const;
  // The loop spans the whole scene again: LoopStart 0 and LoopEnd the length, each set only
  // when it differs (a NaN differs).
  void ResetLoop(const data::CallerID* caller);

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<Color>& SceneColor() const { return *color_; }
  data::DataValue<double>& Length() const { return *length_; }
  data::DataValue<double>& LoopStart() const { return *loopStart_; }
  data::DataValue<double>& LoopEnd() const { return *loopEnd_; }
  data::DataValue<double>& Position() const { return *position_; }
  data::DataValue<std::int32_t>& SlotNumber() const { return *slotNumber_; }

  // Fired by "SetLength" with (old length, new length) after the values changed.
  data::CallbackHandleList<double, double> LengthChanged;

 private:
  data::CommandResponse HandleSetLength(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* name_;
  data::DataValue<Color>* color_;
  data::DataValue<double>* length_;
  data::DataValue<double>* loopStart_;
  data::DataValue<double>* loopEnd_;
  data::DataValue<double>* position_;
  data::DataValue<std::int32_t>* slotNumber_;
};

}  // namespace velmor::tidewheel::model
