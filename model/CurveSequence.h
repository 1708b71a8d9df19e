#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/KeyFrame.h"
#include "velmor/audio/EventTimeBase.h"
#include "velmor/data/BatchCount.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/Id.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// An automation curve: key frames in time order that give a value over time. A parameter curve
// automates the data value named by its target identifier; pitch-bend and control-change
// curves carry MIDI controls of a deck. Linear and curved segments interpolate between control
// positions of the target's range, not between raw values. Main thread only.
class CurveSequence : public data::DataGroup {
 public:
  enum class CurveType : std::int32_t {
    Parameter = 0,
    PitchBend = 1,
    ControlChange = 2,
  };

  // Target value to control position, and back.
  struct Normalisers {
    std::function<double(double)> normalise;
    std::function<double(double)> denormalise;
  };

  // The direction of GetValueAt at a time that key frames share.
  static constexpr int kFromTheLeft = 0;
  static constexpr int kFromTheRight = 1;

  CurveSequence();
  ~CurveSequence() override;

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<bool>& Idle() const { return *idle_; }
  data::DataValue<CurveType>& Type() const { return *type_; }
  data::DataValue<data::Id>& TargetParameterId() const { return *targetParameterId_; }
  data::DataValue<std::int32_t>& ControlNumber() const { return *controlNumber_; }
  data::DataValue<audio::EventTimeBase>& TimeBase() const { return *timeBase_; }
  data::DataValue<bool>& Enabled() const { return *enabled_; }
  data::DataValue<data::BatchCount>& KeyFramesBatchCount() const { return *keyFramesBatchCount_; }

  // Adds a key frame (time and value set with the caller before it is inserted). Without a
  // method it steps on a discrete curve and is linear on a continuous one. Without an index
  // it goes after every key frame of equal or earlier time; with one it goes there and the
  // caller keeps the order. The key frame, or null when the insertion was refused.
  KeyFrame* AddKeyFrame(double time, double value, std::optional<KeyFrame::InterpolationMethod> interpolation,
                        std::optional<double> curvature, std::optional<unsigned> index, const data::CallerID* caller);
  // Inserts an owned key frame at the index; null when refused (the key frame is destroyed).
  KeyFrame* InsertKeyFrameAt(std::unique_ptr<KeyFrame> keyFrame, unsigned index,
                             const data::CallerID* caller = nullptr);
  // Removes and destroys a key frame of this curve; through RemoveLastKeyFrame when it is last.
  void RemoveKeyFrame(KeyFrame& keyFrame);
  // On a continuous curve a curved predecessor becomes linear with the default curvature
  // first, so that no curved segment is left without an end.
  void RemoveLastKeyFrame(KeyFrame& keyFrame);
  // Removes the key frames with start <= time < end whose identifiers are not kept; when any
  // went and some remain, a curved last key frame turns linear (step on a discrete curve).
  void RemoveKeyFramesInRange(double start, double end, const std::unordered_set<data::Id>* keep = nullptr);

  // Pitch bend, control change, and parameters on bool or int values are discrete.
  bool HasDiscreteValues() const;
  // From the target's type and range; identity where there is none, after an ERROR line when
  // the target is missing or of a type that cannot be normalised.
  Normalisers GetNormalisers() const;
  // The value between two consecutive key frames, by the earlier one's method; 0 after an ERROR
  // line for an unknown method.
  double Interpolate(double time, const KeyFrame& from, const KeyFrame& to) const;
  // The curve's value; at a time shared by key frames kFromTheRight gives the last one's value,
  // kFromTheLeft the value reached from the left. Before the first key frame the first value,
  // after the last the last value; a curve without key frames gives 0.
  double GetValueAt(double time, int direction) const;
  // The method in force at the time; before the first key frame the curve's default method.
  KeyFrame::InterpolationMethod GetInterpolationAt(double time) const;
  // The curvatures of the parts left and right of the time.
  std::pair<double, double> GetCurvaturesAt(double time) const;
  // The curvatures of the key frame's segment split at the time; (0, 0) unless it is curved.
  std::pair<double, double> SplitCurvature(double time, const KeyFrame& keyFrame) const;

  // Adds a key frame at the time that leaves the curve's values unchanged and returns it; on a
  // curve without key frames nothing is added and the result is null.
  KeyFrame* SplitAt(double time);
  // Cuts the curve so that nothing remains after the time, keeping its values up to it.
  void TruncateAt(double time);
  // Repeats the curve of the old length until the new length, keeping its values; nothing when
  // the old length is not above 0.
  void RepeatKeyFrames(double oldLength, double newLength, const data::CallerID* caller);

  // Writes the value into the target parameter without caller; ERROR lines for a missing target
  // or one of another type than float, double or bool.
  void ApplyValueToTarget(double value) const;

 private:
  data::CommandResponse HandleAddKeyFrame(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveKeyFrame(const data::DataCommand& command, const data::CallerID& caller);

  // The node named by the target identifier, or null.
  data::Data* FindTarget() const;
  KeyFrame::InterpolationMethod DefaultMethod() const;
  // The index of the first key frame later than the time (or, not strictly, at or later).
  std::size_t FirstIndexAfter(double time, bool strictly) const;

  data::DataValue<std::string>* name_;
  data::DataValue<bool>* idle_;
  data::DataValue<CurveType>* type_;
  data::DataValue<data::Id>* targetParameterId_;
  data::DataValue<std::int32_t>* controlNumber_;
  data::DataValue<audio::EventTimeBase>* timeBase_;
  data::DataValue<bool>* enabled_;
  data::DataValue<data::BatchCount>* keyFramesBatchCount_;
};

// The key frame at the index, or null. Allocates nothing.
KeyFrame* GetKeyFrame(const CurveSequence& curve, int index);
// The number of key frames. Allocates nothing.
int GetKeyFrameCount(const CurveSequence& curve);
// The key frames in time order.
std::vector<KeyFrame*> GetKeyFrames(const CurveSequence& curve);

// The exponential base of a curvature: 2^(16 |k|), inverted for a negative curvature.
double CurvatureToBase(double curvature);
// The value at a time between two points on an exponential segment of the base; base 1 is a
// straight line, points at the same time give the second value.
double ExponentialInterpolate(double base, double time, std::pair<double, double> from, std::pair<double, double> to);

}  // namespace velmor::tidewheel::model
