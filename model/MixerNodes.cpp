#include "model/MixerNodes.h"

#include <cmath>
#include <cstdint>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using Kind = data::ControlRange<double>::Kind;
using tidewheel::model::DeclareSavedUndoableValue;
using tidewheel::model::DeclareTransientValue;
using tidewheel::model::DeclareUndoableValue;
using tidewheel::model::SetLinearRange;
using tidewheel::model::SetScaledRange;

// +12 dB as an amplitude factor.
const double kPlus12Decibels = std::pow(10.0, 0.6);
constexpr const char* kGainDescription = "The gain applied to the input audio";
constexpr const char* kEffectOnDescription = "Whether the currently loaded effect is turned on or not";
constexpr const char* kEffectModeDescription = "The mode the currently loaded effect is in (i.e. pre/no/tail process)";

// A saved, undoable double with a range.
void DeclareRanged(data::DataGroup& group, const char* name, double defaultValue, double minimum, double maximum,
                   double origin, int kind, const char* description) {
  SetScaledRange(*DeclareSavedUndoableValue(group, name, defaultValue, description), minimum, maximum, origin, kind);
}

// One band of the three-band equaliser: frequency, resonance and gain.
void DeclareEqBand(data::DataGroup& group, const char* band, double frequency, const char* frequencyDescription,
                   const char* qDescription, const char* gainDescription) {
  const std::string prefix(band);
  // The value names outlive the call: the values copy them.
  DeclareRanged(group, (prefix + "Frequency").c_str(), frequency, 20.0, 20000.0, frequency, Kind::Logarithmic,
                frequencyDescription);
  DeclareRanged(group, (prefix + "Q").c_str(), 0.707, 0.125, 8.0, 0.707, Kind::Logarithmic, qDescription);
  DeclareRanged(group, (prefix + "Gain").c_str(), 0.0, -12.0, 12.0, 0.0, Kind::Linear, gainDescription);
}

// One band of the isolator: its gain factor, unity at the middle of the control, and its kill switch.
void DeclareIsolatorGain(data::DataGroup& group, const char* name, const char* description) {
  DeclareRanged(group, name, 1.0, 0.0, kPlus12Decibels, 1.0, Kind::Power, description);
}

void DeclareKill(data::DataGroup& group, const char* name, const char* description) {
  SetLinearRange(*DeclareSavedUndoableValue(group, name, false, description), false, true, false);
}

}  // namespace

TrimNode::TrimNode() : Node("trim", data::ALLOW_NO_CHILDREN) {
  DeclareRanged(*this, "Gain", 1.0, 1.0 / kPlus12Decibels, kPlus12Decibels, 1.0, Kind::Logarithmic, kGainDescription);
}

GainNode::GainNode() : Node("gain", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "Gain", 1.0, kGainDescription);
}

PanNode::PanNode() : Node("pan", data::ALLOW_NO_CHILDREN) {
  SetLinearRange(*DeclareUndoableValue(*this, "Position", 0.0, "Pan position from -1 (left) to +1 (right)"), -1.0, 1.0,
                 0.0);
}

LevelNode::LevelNode() : Node("level", data::ALLOW_NO_CHILDREN) {
  DeclareRanged(*this, "Gain", 1.0, 0.0, 1.0, 0.0, Kind::Cubic, kGainDescription);
}

LevelMeterNode::LevelMeterNode() : Node("levelMeter", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "Left", 0.0, "The left channel peak-reading value of this level meter");
  DeclareTransientValue(*this, "Right", 0.0, "The right channel peak-reading value of this level meter");
  DeclareTransientValue(*this, "Combined", 0.0,
                        "The combined peak-reading value of this level meter (maximum of left and right)");
}

AutoFaderNode::AutoFaderNode() : Node("autoFader", data::ALLOW_NO_CHILDREN) {
  DeclareRanged(*this, "State", 1.0, 0.0, 1.0, 0.0, Kind::Linear, "Whether or not the auto fader is on");
  DeclareRanged(*this, "Retrigger", 0.0, 0.0, 1.0, 0.0, Kind::Linear, "Whether or not the auto fader will retrigger");
  DeclareRanged(*this, "FadeTime", 0.5, 0.0, 1.0, 0.0, Kind::Linear,
                "The duration of a fade, unit is a fraction of single beat at the current BPM");
  DeclareSavedUndoableValue(*this, "BeatsValue", 1.0, "The duration between fade starts");
  SetLinearRange(*DeclareSavedUndoableValue(*this, "Beats", std::int32_t{7}, "The index of the current beats value"), 2,
                 11, 7);
  DeclareRanged(*this, "BPM", 60.0, 0.0, 240.0, 0.0, Kind::Linear, "The BPM of the auto fader");
}

BasicLimiterNode::BasicLimiterNode() : Node("basicLimiter", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "Attack", 1.0, "The attack of the limiter in milliseconds");
  DeclareSavedUndoableValue(*this, "Release", 370.0, "The release of the limiter in milliseconds");
  DeclareSavedUndoableValue(*this, "Threshold", 1.0, "The threshold of the limiter in amplitude");
  DeclareSavedUndoableValue(*this, "Clip", true, "Apply post limiting clipping");
  DeclareTransientValue(*this, "Limited", false, "Whether or not the limter is limiting");
}

ThreeBandEQNode::ThreeBandEQNode() : Node("threeBandEQ", data::ALLOW_NO_CHILDREN) {
  DeclareEqBand(*this, "Low", 180.0, "The cutoff frequency of the low shelf filter",
                "The resonance of the low shelf filter", "The gain of the low shelf filter");
  DeclareEqBand(*this, "Mid", 1200.0, "The frequency of the mid peaking/bell filter",
                "The resonance of the mid peaking/bell filter", "The gain of the mid peaking/bell filter");
  DeclareEqBand(*this, "High", 5000.0, "The cutoff frequency of the high shelf filter",
                "The resonance of the high shelf filter", "The gain of the high shelf filter");
}

IsolatorEQNode::IsolatorEQNode() : Node("isolatorEQ", data::ALLOW_NO_CHILDREN) {
  DeclareIsolatorGain(*this, "LowGain", "EQ low frequency band gain");
  DeclareIsolatorGain(*this, "MidGain", "EQ mid frequency band gain");
  DeclareIsolatorGain(*this, "HighGain", "EQ high frequency band gain");
  DeclareKill(*this, "LowKill", "Whether or not the low frequency band is killed");
  DeclareKill(*this, "MidKill", "Whether or not the mid frequency band is killed");
  DeclareKill(*this, "HighKill", "Whether or not the high frequency band is killed");
}

BiquadFilterNode::BiquadFilterNode() : Node("biquadFilter", data::ALLOW_NO_CHILDREN) {
  DeclareRanged(*this, "Frequency", 300.0, 20.0, 20000.0, 500.0, Kind::Logarithmic, "Filter corner / center frequency");
  DeclareRanged(*this, "Q", 0.707, 0.0001, 20.0, 0.707, Kind::Linear, "Filter resonance");
  DeclareRanged(*this, "Gain", 0.0, -24.0, 24.0, 0.0, Kind::Linear, "Filter gain in dB (used for peaking and shelf)");
  DeclareSavedUndoableValue(*this, "Type", 6u, "Filter Type");
}

ComboFilterNode::ComboFilterNode() : Node("comboFilter", data::ALLOW_NO_CHILDREN) {
  DeclareRanged(*this, "Value", 0.0, -1.0, 1.0, 0.0, Kind::Linear,
                "Mix between low and high pass filters in combo filter");
}

PreEffectNode::PreEffectNode() : Node("preEffect", data::ALLOW_NO_CHILDREN) {
  DeclareUndoableValue(*this, "EffectOn", false, kEffectOnDescription);
  DeclareUndoableValue(*this, "EffectMode", std::int32_t{0}, kEffectModeDescription);
}

PostEffectNode::PostEffectNode() : Node("postEffect", data::ALLOW_NO_CHILDREN) {
  DeclareUndoableValue(*this, "EffectOn", false, kEffectOnDescription);
  DeclareUndoableValue(*this, "EffectMode", std::int32_t{0}, kEffectModeDescription);
  DeclareUndoableValue(*this, "EffectLoaded", false,
                       "Whether and effect is currently loaded to the effect slot this is part of");
}

}  // namespace velmor::audio::model
