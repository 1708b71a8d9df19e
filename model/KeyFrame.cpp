#include "model/KeyFrame.h"

#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

// Key frame values are recorded for undo and written only in the full form of the tree.
template <typename T>
data::DataValue<T>* DeclareKeyFrameValue(data::DataGroup& group, const char* name, T defaultValue,
                                         const char* description) {
  return group.AddValue<T>(name, defaultValue, description, false, true);
}

}  // namespace

KeyFrame::KeyFrame()
    : DataGroup("keyFrame", "KeyFrame group", data::ALLOW_NO_CHILDREN),
      time_(DeclareKeyFrameValue(*this, "Time", 0.0,
                                 "The time of the keyframe, in ticks or seconds, relative to the start of the "
                                 "sequence. It must be the same timebase as the sequence to which it belongs.")),
      value_(DeclareKeyFrameValue(*this, "Value", 0.0, "The value that the parameter must have at the time given.")),
      interpolation_(DeclareKeyFrameValue(*this, "Interpolation", InterpolationMethod::Step,
                                          "The interpolation method used between consecutive keyframes.")),
      curvature_(DeclareKeyFrameValue(*this, "Curvature", 0.0,
                                      "A value describing the curvature of the interpolation between consecutive "
                                      "keyframes.")) {}

KeyFrame::~KeyFrame() = default;

data::DataValueBase* KeyFrame::GetSortValue() { return time_; }

bool KeyFrame::SortsBefore(const data::SortedDataGroup& other) const {
  const auto* keyFrame = dynamic_cast<const KeyFrame*>(&other);
  return keyFrame != nullptr && time_->Get() < keyFrame->time_->Get();
}

}  // namespace velmor::tidewheel::model
