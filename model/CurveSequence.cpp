#include "model/CurveSequence.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "model/CommandParameters.h"
#include "model/TypedChildren.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Method = KeyFrame::InterpolationMethod;

constexpr const char* kKeyFrameKey = "keyFrame";

// Curve values that are part of the saved curve: recorded for undo unless `noUndo`, written
// only in the full form of the tree.
template <typename T>
data::DataValue<T>* DeclareCurveValue(data::DataGroup& group, const char* name, T defaultValue, bool noUndo,
                                      const char* description) {
  return group.AddValue<T>(name, defaultValue, description, noUndo, true);
}

double Identity(double value) { return value; }

// The fraction of the way from `from` to `to` at which `time` lies; 0 for a segment without
// length.
double Fraction(double time, double from, double to) { return to == from ? 0.0 : (time - from) / (to - from); }

// A decimal whole number read from the start of the text: leading white space and a sign are
// accepted, reading stops at the first other character. Nothing without digits or outside
// 32 bits.
std::optional<std::int32_t> ReadLeadingInteger(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string::npos) return std::nullopt;
  if (text[start] == '+') {
    ++start;
    if (start < text.size() && text[start] == '-') return std::nullopt;
  }
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), number);
  if (error != std::errc()) return std::nullopt;
  return number;
}

// A key frame's values, copied so that adding key frames cannot invalidate them.
struct KeyFrameCopy {
  double time;
  double value;
  Method interpolation;
  double curvature;
};

std::vector<KeyFrameCopy> CopyKeyFrames(const CurveSequence& curve) {
  std::vector<KeyFrameCopy> copies;
  for (const KeyFrame* keyFrame : GetKeyFrames(curve)) {
    copies.push_back({keyFrame->Time().Get(), keyFrame->Value().Get(), keyFrame->Interpolation().Get(),
                      keyFrame->Curvature().Get()});
  }
  return copies;
}

}  // namespace

CurveSequence::CurveSequence()
    : DataGroup("curveSequence", "CurveSequence group", {{kKeyFrameKey, Cardinality::Many}}),
      name_(DeclareCurveValue<std::string>(*this, "Name", "Default", false, "Name of this sequence")),
      idle_(DeclareCurveValue(*this, "Idle", false, true, "Whether the sequence is idle")),
      type_(DeclareCurveValue(*this, "Type", CurveType::Parameter, false, "The type of the curve sequence")),
      targetParameterId_(DeclareCurveValue(
          *this, "TargetParameterId", data::Id(), true,
          "For parameter automation this is the ID of the data value this curve sequence targets")),
      controlNumber_(DeclareCurveValue<std::int32_t>(*this, "ControlNumber", -1, true,
                                                     "For control change events this is the control type")),
      timeBase_(DeclareCurveValue(*this, "TimeBase", audio::EventTimeBase::TICKS, true,
                                  "The time base used for the sequence")),
      enabled_(DeclareCurveValue(*this, "Enabled", true, true,
                                 "Curves that are not enabled will not produce any events")),
      keyFramesBatchCount_(DeclareCurveValue(*this, "KeyFramesBatchCount", data::BatchCount(), false,
                                             "The number of batch updates that are currently active.")) {
  AddCommand("AddKeyFrame", "Add a new key frame to the sequence", &CurveSequence::HandleAddKeyFrame);
  AddCommand("RemoveKeyFrame", "Remove a particular key frame from the sequence",
             &CurveSequence::HandleRemoveKeyFrame);
}

CurveSequence::~CurveSequence() = default;

data::CommandResponse CurveSequence::HandleAddKeyFrame(const data::DataCommand& command,
                                                       const data::CallerID& caller) {
  const auto time = DoubleParameter(command, "time");
  const auto value = DoubleParameter(command, "value");
  if (!time || !value) return Refuse("Add key frame command will always specify the time and value.");
  std::optional<Method> method;
  if (const auto text = TextParameter(command, "interpolation")) {
    const auto number = ReadLeadingInteger(*text);
    if (!number || *number < 0 || *number > static_cast<std::int32_t>(Method::Curved)) {
      return Refuse("Invalid interpolation method specified.");
    }
    method = static_cast<Method>(*number);
  }
  AddKeyFrame(*time, *value, method, std::nullopt, std::nullopt, &caller);
  return {};
}

data::CommandResponse CurveSequence::HandleRemoveKeyFrame(const data::DataCommand& command,
                                                          const data::CallerID&) {
  const auto time = DoubleParameter(command, "time");
  const auto value = DoubleParameter(command, "value");
  if (!time || !value) return Refuse("Remove key frame command will always specify the time and value.");
  const std::vector<KeyFrame*> keyFrames = GetKeyFrames(*this);
  const auto match = std::find_if(keyFrames.rbegin(), keyFrames.rend(), [&](const KeyFrame* keyFrame) {
    return keyFrame->Time().Get() == *time && keyFrame->Value().Get() == *value;
  });
  if (match == keyFrames.rend()) return Refuse("Failed to remove the key frame because it didn't exist");
  RemoveKeyFrame(**match);
  return {};
}

KeyFrame* CurveSequence::AddKeyFrame(double time, double value, std::optional<Method> interpolation,
                                     std::optional<double> curvature, std::optional<unsigned> index,
                                     const data::CallerID* caller) {
  auto keyFrame = std::make_unique<KeyFrame>();
  keyFrame->Time().Set(time, caller);
  keyFrame->Value().Set(value, caller);
  keyFrame->Interpolation().Set(interpolation.value_or(DefaultMethod()), caller);
  if (curvature) keyFrame->Curvature().Set(*curvature, caller);
  if (index) return InsertKeyFrameAt(std::move(keyFrame), *index, caller);
  return static_cast<KeyFrame*>(AddChildFromCaller(std::move(keyFrame), caller));
}

KeyFrame* CurveSequence::InsertKeyFrameAt(std::unique_ptr<KeyFrame> keyFrame, unsigned index,
                                          const data::CallerID* caller) {
  return static_cast<KeyFrame*>(InsertChild(std::move(keyFrame), index, std::nullopt, caller));
}

void CurveSequence::RemoveKeyFrame(KeyFrame& keyFrame) {
  if (GetChildIndex(keyFrame) + 1 == GetKeyFrameCount(*this)) {
    RemoveLastKeyFrame(keyFrame);
  } else {
    RemoveChild(&keyFrame, nullptr);
  }
}

void CurveSequence::RemoveLastKeyFrame(KeyFrame& keyFrame) {
  if (!HasDiscreteValues()) {
    KeyFrame* previous = GetKeyFrame(*this, GetChildIndex(keyFrame) - 1);
    if (previous != nullptr && previous->Interpolation().Get() == Method::Curved) {
      previous->Interpolation().Set(Method::Linear, nullptr);
      previous->Curvature().Set(previous->Curvature().GetDefault(), nullptr);
    }
  }
  RemoveChild(&keyFrame, nullptr);
}

void CurveSequence::RemoveKeyFramesInRange(double start, double end, const std::unordered_set<data::Id>* keep) {
  bool removed = false;
  for (KeyFrame* keyFrame : GetKeyFrames(*this)) {
    const double time = keyFrame->Time().Get();
    if (time < start || !(time < end)) continue;
    if (keep != nullptr && keep->contains(data::Id(keyFrame->GetId()))) continue;
    removed = RemoveChild(keyFrame, nullptr) || removed;
  }
  KeyFrame* last = GetKeyFrame(*this, GetKeyFrameCount(*this) - 1);
  if (!removed || last == nullptr || last->Interpolation().Get() != Method::Curved) return;
  last->Interpolation().Set(HasDiscreteValues() ? Method::Step : Method::Linear, nullptr);
  last->Curvature().Set(last->Curvature().GetDefault(), nullptr);
}

data::Data* CurveSequence::FindTarget() const {
  const data::DataRegistry* registry = GetRegistry();
  return registry == nullptr ? nullptr : registry->Find(targetParameterId_->Get());
}

bool CurveSequence::HasDiscreteValues() const {
  if (type_->Get() != CurveType::Parameter) return true;
  const data::Data* target = FindTarget();
  return dynamic_cast<const data::DataValue<bool>*>(target) != nullptr ||
         dynamic_cast<const data::DataValue<int>*>(target) != nullptr;
}

Method CurveSequence::DefaultMethod() const { return HasDiscreteValues() ? Method::Step : Method::Linear; }

CurveSequence::Normalisers CurveSequence::GetNormalisers() const {
  const Normalisers identity{Identity, Identity};
  if (type_->Get() != CurveType::Parameter) return identity;
  const data::Data* target = FindTarget();
  if (target == nullptr) {
    VELMOR_LOG_ERROR(Model) << "The TargetParameterId must be valid for a parameter curve sequence";
    return identity;
  }
  // The ranges are copied, so that the normalisers outlive the target.
  if (const auto* whole = dynamic_cast<const data::DataValue<int>*>(target)) {
    if (whole->GetRange() == nullptr) return identity;
    const data::ControlRange<int> range = *whole->GetRange();
    return {[range](double value) { return range.Normalise(value); },
            [range](double position) { return static_cast<double>(range.MapToWholeNumber(position)); }};
  }
  if (const auto* real = dynamic_cast<const data::DataValue<double>*>(target)) {
    if (real->GetRange() == nullptr) return identity;
    const data::ControlRange<double> range = *real->GetRange();
    return {[range](double value) { return range.Normalise(value); },
            [range](double position) { return range.Map(position); }};
  }
  if (dynamic_cast<const data::DataValue<bool>*>(target) == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Normalisation is not possible on " << target->GetEndpointString();
  }
  return identity;
}

double CurveSequence::Interpolate(double time, const KeyFrame& from, const KeyFrame& to) const {
  const double fromTime = from.Time().Get();
  const double toTime = to.Time().Get();
  if (time == fromTime) return from.Value().Get();
  if (time == toTime) return to.Value().Get();
  const Method method = from.Interpolation().Get();
  if (method == Method::Step) return from.Value().Get();
  if (method != Method::Linear && method != Method::Curved) {
    VELMOR_LOG_ERROR(Model) << "Keyframe has an unrecognised interpolation type.";
    return 0.0;
  }
  const Normalisers normalisers = GetNormalisers();
  // A linear segment is the exponential one of base 1.
  const double base = method == Method::Linear ? 1.0 : CurvatureToBase(from.Curvature().Get());
  return normalisers.denormalise(ExponentialInterpolate(base, time,
                                                        {fromTime, normalisers.normalise(from.Value().Get())},
                                                        {toTime, normalisers.normalise(to.Value().Get())}));
}

std::size_t CurveSequence::FirstIndexAfter(double time, bool strictly) const {
  // Binary search over the time order, by index: no list is copied.
  std::size_t low = 0;
  std::size_t high = static_cast<std::size_t>(GetKeyFrameCount(*this));
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const double middleTime = GetKeyFrame(*this, static_cast<int>(middle))->Time().Get();
    if (strictly ? middleTime > time : middleTime >= time) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

double CurveSequence::GetValueAt(double time, int direction) const {
  const int count = GetKeyFrameCount(*this);
  if (count == 0) return 0.0;
  const int next = static_cast<int>(FirstIndexAfter(time, direction == kFromTheRight));
  const KeyFrame* start = GetKeyFrame(*this, std::max(next - 1, 0));
  const KeyFrame* end = next < count ? GetKeyFrame(*this, next) : nullptr;
  if (start->Interpolation().Get() != Method::Step && end != nullptr && end != start &&
      start->Value().Get() != end->Value().Get()) {
    return Interpolate(time, *start, *end);
  }
  return start->Value().Get();
}

KeyFrame::InterpolationMethod CurveSequence::GetInterpolationAt(double time) const {
  const KeyFrame* current = GetKeyFrame(*this, static_cast<int>(FirstIndexAfter(time, true)) - 1);
  return current == nullptr ? DefaultMethod() : current->Interpolation().Get();
}

std::pair<double, double> CurveSequence::SplitCurvature(double time, const KeyFrame& keyFrame) const {
  const Method method = keyFrame.Interpolation().Get();
  const KeyFrame* next = GetKeyFrame(*this, GetChildIndex(keyFrame) + 1);
  if (method == Method::Step || method == Method::Linear || next == nullptr) return {0.0, 0.0};
  if (method != Method::Curved) {
    VELMOR_LOG_ERROR(Engine) << "Unimplemented interpolation method.";
    return {0.0, 0.0};
  }
  const double fraction = Fraction(time, keyFrame.Time().Get(), next->Time().Get());
  const double curvature = keyFrame.Curvature().Get();
  return {fraction * curvature, (1.0 - fraction) * curvature};
}

std::pair<double, double> CurveSequence::GetCurvaturesAt(double time) const {
  const KeyFrame* current = GetKeyFrame(*this, static_cast<int>(FirstIndexAfter(time, true)) - 1);
  if (current == nullptr) return {0.0, 0.0};
  if (current->Time().Get() == time) return {current->Curvature().Get(), current->Curvature().Get()};
  return SplitCurvature(time, *current);
}

KeyFrame* CurveSequence::SplitAt(double time) {
  if (GetKeyFrameCount(*this) == 0) return nullptr;
  const int following = static_cast<int>(FirstIndexAfter(time, true));
  KeyFrame& reference = *GetKeyFrame(*this, std::max(following - 1, 0));
  const KeyFrame* next = GetKeyFrame(*this, following);
  const double referenceTime = reference.Time().Get();
  const double referenceValue = reference.Value().Get();
  switch (reference.Interpolation().Get()) {
    case Method::Step:
      return AddKeyFrame(time, referenceValue, Method::Step, std::nullopt, std::nullopt, nullptr);
    case Method::Linear: {
      const bool inside = next != nullptr && time > referenceTime;
      return AddKeyFrame(time, inside ? Interpolate(time, reference, *next) : referenceValue, Method::Linear,
                         std::nullopt, std::nullopt, nullptr);
    }
    case Method::Curved: {
      if (time == referenceTime) {
        return AddKeyFrame(time, referenceValue, Method::Curved, reference.Curvature().Get(), std::nullopt, nullptr);
      }
      if (next == nullptr || time < referenceTime) {
        return AddKeyFrame(time, referenceValue, Method::Linear, std::nullopt, std::nullopt, nullptr);
      }
      const double value = Interpolate(time, reference, *next);
      const auto [left, right] = SplitCurvature(time, reference);
      reference.Curvature().Set(left, nullptr);
      return AddKeyFrame(time, value, Method::Curved, right, std::nullopt, nullptr);
    }
  }
  VELMOR_LOG_ERROR(Engine) << "Unimplemented interpolation method.";
  return AddKeyFrame(time, referenceValue, std::nullopt, std::nullopt, std::nullopt, nullptr);
}

void CurveSequence::TruncateAt(double time) {
  const int count = GetKeyFrameCount(*this);
  if (count == 0) return;
  const int cut = static_cast<int>(FirstIndexAfter(time, false));
  // The key frames from the cut on go, once the value at the cut is kept.
  std::vector<std::weak_ptr<DataGroup::Lifetime>> removed;
  for (int index = cut; index < count; ++index) removed.push_back(GetKeyFrame(*this, index)->GetLifetime());
  KeyFrame* first = GetKeyFrame(*this, cut);
  KeyFrame* before = GetKeyFrame(*this, cut - 1);
  if (before == nullptr) {
    AddKeyFrame(time, first->Value().Get(), std::nullopt, std::nullopt, std::nullopt, nullptr);
  } else if (first != nullptr && time > before->Time().Get() && before->Interpolation().Get() != Method::Step &&
             first->Value().Get() != before->Value().Get()) {
    const double fraction = Fraction(time, before->Time().Get(), first->Time().Get());
    AddKeyFrame(time, GetValueAt(time, kFromTheLeft), std::nullopt, std::nullopt, static_cast<unsigned>(cut),
                nullptr);
    const bool curved = before->Interpolation().Get() == Method::Curved;
    before->Curvature().Set(curved ? fraction * before->Curvature().Get() : 0.0, nullptr);
  } else if (before->Interpolation().Get() == Method::Curved) {
    before->Curvature().Set(before->Curvature().GetDefault(), nullptr);
    before->Interpolation().Set(Method::Linear, nullptr);
  }
  for (const auto& lifetime : removed) {
    if (const auto alive = lifetime.lock()) RemoveKeyFrame(static_cast<KeyFrame&>(*alive->GetOwner()));
  }
}

void CurveSequence::RepeatKeyFrames(double oldLength, double newLength, const data::CallerID* caller) {
  if (!(oldLength > 0.0)) return;
  TruncateAt(oldLength);
  const std::vector<KeyFrameCopy> pattern = CopyKeyFrames(*this);
  if (pattern.empty()) return;
  const KeyFrameCopy& first = pattern.front();
  const KeyFrameCopy& last = pattern.back();
  const double valueAtEnd = GetValueAt(oldLength, kFromTheLeft);
  const bool openEnd = last.time < oldLength;
  const double span = newLength - oldLength;
  const int repetitions = span > 0.0 ? static_cast<int>(std::ceil(span / oldLength)) : 0;
  const bool discrete = HasDiscreteValues();
  const auto add = [this, caller](double time, double value, Method method, std::optional<double> curvature) {
    return AddKeyFrame(time, value, method, curvature, std::nullopt, caller);
  };
  for (int repetition = 1; repetition <= repetitions; ++repetition) {
    const double seam = repetition * oldLength;
    const bool jumps = last.value != first.value;
    if (jumps && first.time != 0.0) {
      if (discrete) {
        add(seam, first.value, Method::Step, std::nullopt);
      } else {
        if (openEnd) add(seam, valueAtEnd, Method::Linear, std::nullopt);
        add(seam, first.value, Method::Linear, std::nullopt);
      }
    } else if (jumps && !discrete && openEnd) {
      add(seam, valueAtEnd, Method::Linear, std::nullopt);
    }
    const double offset = (repetition - 1) * oldLength;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
      const KeyFrameCopy& keyFrame = pattern[index];
      if (offset + keyFrame.time <= span) {
        add(seam + keyFrame.time, keyFrame.value, keyFrame.interpolation, keyFrame.curvature);
        continue;
      }
      const KeyFrameCopy* previous = index > 0 ? &pattern[index - 1] : nullptr;
      const bool reachesPast = previous != nullptr && span > offset + previous->time;
      if (reachesPast && (previous->interpolation == Method::Linear || previous->interpolation == Method::Curved)) {
        // The copy of the previous key frame reaches past the new end: cut its segment there.
        const auto wholeOld = static_cast<std::int64_t>(oldLength);
        const double inside = wholeOld > 0 ? static_cast<double>(static_cast<std::int64_t>(newLength) % wholeOld)
                                           : std::fmod(newLength, oldLength);
        KeyFrame* end = add(newLength, GetValueAt(inside, kFromTheLeft), DefaultMethod(), std::nullopt);
        KeyFrame* copy = end != nullptr ? GetKeyFrame(*this, GetChildIndex(*end) - 1) : nullptr;
        if (previous->interpolation == Method::Curved && copy != nullptr) {
          copy->Curvature().Set(Fraction(inside, previous->time, keyFrame.time) * previous->curvature, caller);
        }
      }
      break;
    }
  }
}

void CurveSequence::ApplyValueToTarget(double value) const {
  data::Data* target = FindTarget();
  if (target == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Curve sequence target parameter does not exist.";
  } else if (auto* single = dynamic_cast<data::DataValue<float>*>(target)) {
    single->Set(static_cast<float>(value), nullptr);
  } else if (auto* real = dynamic_cast<data::DataValue<double>*>(target)) {
    real->Set(value, nullptr);
  } else if (auto* flag = dynamic_cast<data::DataValue<bool>*>(target)) {
    flag->Set(value != 0.0, nullptr);
  } else {
    VELMOR_LOG_ERROR(Model) << "Curve sequence target parameter type not supported.";
  }
}

KeyFrame* GetKeyFrame(const CurveSequence& curve, int index) {
  return curve.GetTypedChild<KeyFrame>(kKeyFrameKey, index);
}

int GetKeyFrameCount(const CurveSequence& curve) { return static_cast<int>(curve.GetChildCount(kKeyFrameKey)); }

std::vector<KeyFrame*> GetKeyFrames(const CurveSequence& curve) {
  return TypedChildren<KeyFrame>(curve, kKeyFrameKey);
}

double CurvatureToBase(double curvature) {
  const double base = std::pow(2.0, 16.0 * std::abs(curvature));
  return curvature < 0.0 ? 1.0 / base : base;
}

double ExponentialInterpolate(double base, double time, std::pair<double, double> from,
                              std::pair<double, double> to) {
  const auto [fromTime, fromValue] = from;
  const auto [toTime, toValue] = to;
  if (fromTime == toTime) return toValue;
  const double fraction = (time - fromTime) / (toTime - fromTime);
  if (base == 1.0) return fromValue + fraction * (toValue - fromValue);
  return fromValue + (toValue - fromValue) * (std::pow(base, fraction) - 1.0) / (base - 1.0);
}

}  // namespace velmor::tidewheel::model
