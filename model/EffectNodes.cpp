#include "model/EffectNodes.h"

#include <cstdint>
#include <limits>
#include <span>

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using Scale = data::ControlRange<double>::Kind;

enum class ValueType { Bool, Int, Double };

// One row of a node's value table. Bools, integers and doubles share the number fields.
struct ValueRow {
  const char* name;
  ValueType type;
  double defaultValue;
  bool ranged;
  double minimum;
  double maximum;
  double origin;
  int scale;
  const char* description;
};

// A switch with the range false to true.
constexpr ValueRow Switch(const char* name, bool defaultValue, const char* description) {
  return {name, ValueType::Bool, defaultValue ? 1.0 : 0.0, true, 0.0, 1.0, 0.0, Scale::Linear, description};
}

// A switch without a range.
constexpr ValueRow Flag(const char* name, bool defaultValue, const char* description) {
  return {name, ValueType::Bool, defaultValue ? 1.0 : 0.0, false, 0.0, 0.0, 0.0, Scale::Linear, description};
}

// A whole number: a mode or an index into the beat divisions.
constexpr ValueRow Choice(const char* name, std::int32_t defaultValue, std::int32_t minimum, std::int32_t maximum,
                          std::int32_t origin, const char* description) {
  return {name,           ValueType::Int, double(defaultValue), true, double(minimum), double(maximum),
          double(origin), Scale::Linear,  description};
}

constexpr ValueRow Linear(const char* name, double defaultValue, double minimum, double maximum, double origin,
                          const char* description) {
  return {name, ValueType::Double, defaultValue, true, minimum, maximum, origin, Scale::Linear, description};
}

constexpr ValueRow Logarithmic(const char* name, double defaultValue, double minimum, double maximum, double origin,
                               const char* description) {
  return {name, ValueType::Double, defaultValue, true, minimum, maximum, origin, Scale::Logarithmic, description};
}

// A number without a range.
constexpr ValueRow Number(const char* name, double defaultValue, const char* description) {
  return {name, ValueType::Double, defaultValue, false, 0.0, 0.0, 0.0, Scale::Linear, description};
}

// Effect-engine values are left out of saved effect files unless the whole tree is written;
// simple nodes save theirs. Both are undoable.
enum class Generation { EffectEngine, Simple };

template <typename T>
void DeclareRow(data::DataGroup& group, const ValueRow& row, Generation generation) {
  const T defaultValue = static_cast<T>(row.defaultValue);
  data::DataValue<T>* value =
      generation == Generation::EffectEngine
          ? tidewheel::model::DeclareUndoableValue(group, row.name, defaultValue, row.description)
          : tidewheel::model::DeclareSavedUndoableValue(group, row.name, defaultValue, row.description);
  if (row.ranged) {
    tidewheel::model::SetScaledRange(*value, static_cast<T>(row.minimum), static_cast<T>(row.maximum),
                                     static_cast<T>(row.origin), row.scale);
  }
}

// Declares the node's values in table order.
void DeclareValues(Node& node, Generation generation, std::span<const ValueRow> rows) {
  for (const ValueRow& row : rows) {
    switch (row.type) {
      case ValueType::Bool:
        DeclareRow<bool>(node, row, generation);
        break;
      case ValueType::Int:
        DeclareRow<std::int32_t>(node, row, generation);
        break;
      case ValueType::Double:
        DeclareRow<double>(node, row, generation);
        break;
    }
  }
}

// The delay's shortest time is the single-precision 0.008 that effect files were made with.
constexpr double kShortestDelaySeconds = double(0.008f);
constexpr double kLargest = std::numeric_limits<double>::max();

constexpr const char* kEffectOn = "Switch the Effect On or Off.";
constexpr const char* kBpmHasPriority = "Whether the BPM or manual effect time takes priority.";
constexpr const char* kBpmTempo = "The tempo value used for the effect timebase.";
constexpr const char* kBeats = "The Beat Multiplier to apply.";
constexpr const char* kBeatsRatio = "The Beat Multiplier as a ratio.";
constexpr const char* kScalingLock = "Retain Beat Scaling when Beats changes.";
constexpr const char* kBeatsReSyncs = "Select whether the effect timing resets when Beats changes.";
constexpr const char* kOffFbkModifier = "The amount that Feedback will be reduced by/to while the effect is Off.";
constexpr const char* kFilterPosition = "Select operation/position of the effact signal tone filter";
constexpr const char* kFilterType = "Select the type of tone filter to apply";
constexpr const char* kFilter = "Tone control for the effect signal.";
constexpr const char* kBeatIndex = "The index of the current beats value";
constexpr const char* kLfoBpm = "The bpm component of the LFO frequency.";
constexpr const char* kLfoBeats = "The beats component of the LFO frequency.";
constexpr const char* kDelayDepth = "The depth of the delay (how much wet mix is applied)";
constexpr const char* kDelayFeedback = "The percentage we multiply the input signal into the delay buffer";
constexpr const char* kDelayBeatsValue = "The number of beats we apply the delay over";
constexpr const char* kDelayBpm = "The BPM of the delay (temporary for now until we use project BPM";
constexpr const char* kWetDry = "The ratio of gain to between the wet and dry signal.";
constexpr const char* kFeedbackGain = "The amount of gain to apply to the feedback signal.";

constexpr ValueRow kBpmTempoRow = Linear("BpmTempo", 120.0, 1.0, 480.0, 1.0, kBpmTempo);
constexpr ValueRow kBeatsValueRow = Linear("BeatsValue", 1.0, 1.0 / 64.0, 64.0, 1.0, kBeatsRatio);
constexpr ValueRow kScalingLockRow = Switch("ScalingLock", false, kScalingLock);
constexpr ValueRow kSimpleBpmRow = Linear("BPM", 60.0, 0.0, 240.0, 0.0, kDelayBpm);
constexpr ValueRow kLfoBpmRow = Linear("BPM", 60.0, 0.0, 240.0, 0.0, kLfoBpm);
constexpr ValueRow kLfoBeatsRow = Choice("Beats", 7, 2, 13, 7, kLfoBeats);
constexpr ValueRow kLfoBeatsValueRow = Number("BeatsValue", 1.0, kLfoBeats);

constexpr ValueRow kDelayEffects[] = {
    Switch("EffectOn", false, kEffectOn),
    Choice("EffectType", 0, 0, 6, 0, "Selects the overall type of Delay Effect."),
    Linear("Mix", 0.0, 0.0, 1.0, 0.0, "The blend of Wet/Dry signal, or the Send Level, depending on EffectType."),
    Switch("BpmHasPriority", true, "Whether the BPM or manual Delay time takes priority."),
    Linear("DelayTimeSeconds", 0.5, kShortestDelaySeconds, 8.0, kShortestDelaySeconds,
           "The current base delay time in seconds."),
    kBpmTempoRow,
    Choice("Beats", 7, 0, 13, 7, kBeats),
    kBeatsValueRow,
    Logarithmic("BeatScaling", 1.0, 0.5, 2.0, 1.0, "Scaling of the Delay Time against the current Beat Multiplier."),
    kScalingLockRow,
    Choice("StereoDelayMode", 2, 0, 3, 0, "The type of Stereo Delay Time modification."),
    // Effect files and the real-time node's parameters spell it this way.
    Linear("StereoDelayModifer", 0.0, -0.5, 0.5, 0.0, "The direction and amount of Stereo Delay Time modification."),
    Linear("StereoWidth", 1.0, 0.0, 1.0, 1.0, "Controls the stereo width of the Wet output."),
    Switch("Reverse", false, "Activates the Reverse Delay effect."),
    Switch("Loop", false, "Activates the Looped/Frozen Delay effect."),
    Linear("Feedback", 0.0, 0.0, 1.0, 0.0, "The amount of signal that is fed back recursively."),
    Choice("OffFbkMode", 0, 0, 2, 0, "Select whether/how Feedback should be reduced while the effect is Off"),
    Linear("OffFbkModifier", 1.0, 0.0, 1.0, 1.0, kOffFbkModifier),
    Linear("Filter", 0.0, 0.0, 1.0, 0.0, kFilter),
};

constexpr ValueRow kDelay[] = {
    Linear("Depth", 0.5, 0.0, 1.0, 0.0, kDelayDepth),
    Linear("Feedback", 0.0, 0.0, 1.0, 0.0, kDelayFeedback),
    Number("BeatsValue", 1.0, kDelayBeatsValue),
    Choice("Beats", 7, 2, 11, 7, kBeatIndex),
    kSimpleBpmRow,
};

constexpr ValueRow kEcho[] = {
    Linear("Depth", 1.0, 0.0, 1.0, 0.0, kDelayDepth),
    Linear("Feedback", 0.61, 0.0, 1.0, 0.0, kDelayFeedback),
    Logarithmic("FilterFrequency", 1043.8, 100.0, 17000.0, 100.0, "The center frequency of the combo filter in Hz"),
    Number("BeatsValue", 1.0, kDelayBeatsValue),
    Choice("Beats", 7, 2, 11, 7, kBeatIndex),
    kSimpleBpmRow,
};

constexpr ValueRow kDelayLine[] = {
    Linear("ActiveDelay", 0.0, 0.0, kLargest, 0.0, "The time in samples to delay the audio"),
    Linear("MaxDelay", 4096.0, 0.0, kLargest, 0.0, "The maximum time in samples that the audio can be delayed"),
    Flag("ReportDelay", false, "Enable reporting of latency with the same value as this nodes delay"),
};

constexpr ValueRow kModDelayEffects[] = {
    Switch("EffectOn", false, "Whether the Effect is On or Off."),
    // A single type: any other number is clamped to it.
    Choice("EffectType", 0, 0, 0, 0, "Selects the type of Modulated Delay Effect."),
    Linear("EffectLevel", 0.0, 0.0, 1.0, 0.0, "Control the amount of effect audible inthe output."),
    Linear("Feedback", 0.25, 0.0, 1.0, 0.0, "Control the resonance/recursion of the effect signal."),
    Switch("FeedbackInverted", false, "Select negative polarity (inverted) feedback vs positive (non-inverted)."),
    Linear("BaseDelay", 0.42, 0.2, 12.0, 0.2, "Control the delay time from which the LFO sweep extends."),
    Linear("SweepDepth", 0.0, 0.0, 1.0, 0.0, "Control the extent to which the LFO sweep modulates the delay time."),
    Choice("SweepShape", 3, 0, 5, 0, "Select the LFO waveform used for modulation."),
    Linear("RippleModulation", 0.0, 0.0, 1.0, 0.0,
           "The amount and speed of secondary 'Ripple' modulation to superimpose."),
    Logarithmic("LowCutFrequency", 100.0, 10.0, 1000.0, 1000.0, "The lower cutoff frequency of the effect Wet signal."),
    Logarithmic("HighCutFrequency", 15000.0, 1250.0, 20000.0, 1250.0,
                "The upper cutoff frequency of the effect Wet signal."),
    Choice("SpreadMode", 2, 0, 2, 0, "Select the type of stereo spread effect to apply according to SpreadControl."),
    Linear("SpreadControl", 0.0, -1.0, 1.0, 0.0,
           "Control the direction and amount of the selected stereo Spread modulation to apply."),
    Switch("BpmHasPriority", true, kBpmHasPriority),
    Logarithmic("SweepInHertz", 0.125, 0.001, 1000.0, 0.001, "The current LFO sweep frequency in cycles per second."),
    kBpmTempoRow,
    Choice("Beats", 10, 0, 13, 7, kBeats),
    Linear("BeatsValue", 4.0, 1.0 / 64.0, 64.0, 1.0, "The Beat Multiplier, scaled, as a numerical value."),
    Logarithmic("BeatScaling", 1.0, 0.5, 2.0, 1.0, "Scaling of the Sweep rate against the current Beats multiplier."),
    kScalingLockRow,
    Switch("SyncAtBeatsChange", false, kBeatsReSyncs),
    Switch("SyncAtEffectOn", true, "selects whether the effect timing resets when the effect is switched on"),
};

constexpr ValueRow kFlanger[] = {
    Linear("WetGain", 0.0, 0.0, 1.0, 0.0, "The amount of gain to apply to the wet signal."),
    Linear("FeedbackGain", 0.25, 0.0, 1.0, 0.25, kFeedbackGain),
    Logarithmic("Delay", 2.21, 0.5, 10.0, 2.21, "The delay time of the flanger, in milliseconds."),
    Linear("Depth", 1.0, 0.0, 1.0, 1.0, "The sweep range of the LFO."),
    kLfoBpmRow,
    kLfoBeatsRow,
    kLfoBeatsValueRow,
};

constexpr ValueRow kPhaser[] = {
    Linear("WetDry", 0.25, 0.0, 1.0, 0.25, kWetDry),
    Linear("FeedbackGain", 0.829, 0.0, 1.0, 0.829, kFeedbackGain),
    Logarithmic("Q", 0.044, 0.01, 0.2, 0.044, "The Q factor of the all pass filter."),
    kLfoBpmRow,
    kLfoBeatsRow,
    kLfoBeatsValueRow,
};

constexpr ValueRow kModulatedFilter[] = {
    // Used as a switch: below 0.5 a low pass, from 0.5 up a high pass.
    Linear("Type", 1.0, 0.0, 1.0, 0.0, "The type of the filter (<0.5 = low pass, >=0.5 high pass)"),
    Linear("Depth", 0.0, 0.0, 1.0, 0.0, "The depth of the filter (affects the frequency and wet mix)"),
    Linear("Resonance", 2.0, 0.1, 3.0, 0.1, "The resonance of the high pass filter"),
    Linear("LFO", 0.0, 0.0, 1.0, 0.0, "The percentage we modulate the depth (frequency/wet mix)"),
    Linear("MinimumFrequency", 20.0, 10.0, 22000.0, 10.0, "The minimum frequency of the filter"),
    Linear("MaximumFrequency", 22000.0, 10.0, 22000.0, 10.0, "The maximum frequency of the filter"),
    Number("BeatsValue", 1.0, "The period of the LFO"),
    Choice("Beats", 7, 2, 13, 7, kBeatIndex),
    Linear("BPM", 60.0, 0.0, 240.0, 0.0, "The BPM of the LFO"),
};

constexpr ValueRow kReverb[] = {
    Linear("DryGain", 1.0, 0.0, 1.0, 1.0, "The amount of dry signal."),
    Linear("WetGain", 0.0, 0.0, 1.0, 0.0, "The amount of wet signal."),
    Linear("PreDelay", 10.0, 0.0, 200.0, 10.0, "The time in milliseconds before initial reflections."),
    Linear("RoomSize", 0.5, 0.0, 1.0, 0.5, "The room size, simulates larger or smaller spaces."),
    Logarithmic("MinimumFrequency", 60.0, 10.0, 22000.0, 60.0, "The lower cutoff frequency of the band pass filter."),
    Logarithmic("MaximumFrequency", 5000.0, 10.0, 22000.0, 5000.0,
                "The higher cutoff frequency of the band pass filter."),
};

constexpr ValueRow kIRConvolutionReverb[] = {
    Switch("EffectOn", false, kEffectOn),
    Linear("Mix", 0.5, 0.0, 1.0, 0.0, "The blend of Wet/Dry signal, or the Send Level, depending on MixMode."),
    Choice("MixMode", 1, 0, 2, 0, "Select the control arrangement for Send, Wet, and Dry signals."),
    Linear("SendWidth", 1.0, 0.0, 1.0, 0.0, "Optionally reduce the Send signal from Stereo (1.0) to Mono (0.0)."),
    Linear("DryGainToTail", 1.0, 0.0, 1.0, 1.0, "The amount of dry Send signal input to Tail convolution."),
    Linear("EarlyReflectionGainToTail", 0.4, 0.0, 1.0, 0.0,
           "The amount of Early Reflection output signal forwarded to Tail convolution."),
    Logarithmic("ReverbSize", 1.0, 0.5, 2.0, 1.0, "Time scaling applied to the Tail convolution IR."),
    Linear("AttackTime", 0.0, 0.0, 1000.0, 0.0, "Attack time in milliseconds, shaping the Tail impulse response."),
    Logarithmic("HoldTime", 15.0, 0.001, 300.0, 0.001, "Hold time in milliseconds, shaping the Tail impulse response."),
    Logarithmic("DecayTime", 1000.0, 10.0, 10000.0, 10.0,
                "Decay time in milliseconds, shaping the Tail impulse response."),
    Linear("EarlyReflectionGain", 0.5, 0.0, 1.0, 0.0,
           "Blend Early Reflections convolution into the Wet output signal."),
    Linear("TailGain", 0.42, 0.0, 1.0, 0.0, "Blend Tail convolution into the Wet output signal."),
    Linear("WetOutputGain", 1.0, 0.0, 1.0, 0.0, "Overall Wet output gain adjustment."),
    Linear("OutputWidth", 1.0, 0.0, 2.0, 1.0,
           "Wet signal stereo width control, 0 to 1 reduces, 1 to 2 enhances width."),
    Linear("ContourControl", -0.2, -1.0, 1.0, 0.0, "Control Filter control, for the effect Wet signal output."),
    Switch("ContourIsToneBalance", false, "Select a Tone Balance filter (true), vs. a Combo filter (false)."),
};

constexpr ValueRow kBrakeEffects[] = {
    Switch("EffectOn", false, kEffectOn),
    Choice("EffectType", 0, 0, 5, 0, "selects the overall type of brake effect"),
    Linear("Brake", 0.5, 0.0, 1.0, 0.0,
           "Brake macro, mode dependent control of Rollout time, Spin-Up, effect mix and triggers."),
    Linear("Mix", 1.0, 0.0, 1.0, 0.0, "The overall blend of Wet/Dry signal."),
    Choice("MixCurve", 1, 0, 2, 0, "Selects the blend curve profile for the Mix control."),
    Choice("EchoSendMode", 7, 0, 7, 0, "Select which phases of the effect will have the post-effect Echo applied."),
    Choice("EchoMixMode", 2, 0, 2, 0, "Selects the Send/Wet/Dry routing used for the post-effect Echo."),
    Choice("TriggerMode", 0, 0, 3, 0, "Selects the conditions that trigger/reset the primary Rollout effect."),
    Logarithmic("StopTime", 1.0, 0.0625, 8.0, 1.0, "Scale the Rollout effect time against the Beats multiplier."),
    Linear("StopCurve", 0.0, -1.0, 1.0, 0.0, "Anount of negative or positive curvature to apply in the Rollout phase."),
    Linear("Character", 0.0, 0.0, 1.0, 0.0, "The amount of mode-dependent Character to apply to the effect."),
    Choice("ContinueAction", 0, 0, 6, 0, "Select the action to take following completion of the Rollout phase."),
    Linear("SpinbackTime", 1.7, 0.5, 5.0, 0.5, "The time/speed setting for the Spinback feature."),
    Switch("BpmHasPriority", true, kBpmHasPriority),
    Linear("ScaledBeatsSeconds", 0.5, 0.001, 32.0, 0.001, "The current base delay time in seconds."),
    kBpmTempoRow,
    Choice("Beats", 7, 0, 13, 7, kBeats),
    kBeatsValueRow,
    Switch("BeatsReSyncs", false, kBeatsReSyncs),
    Logarithmic("BeatScaling", 1.0, 0.5, 2.0, 1.0, "Scaling of the Delay Time against the current Beats multiplier."),
    kScalingLockRow,
    Linear("EchoLevel", 0.0, 0.0, 1.0, 1.0, "Controls the post-effect Echo return level."),
    Linear("Feedback", 0.0, 0.0, 1.0, 0.0, "Recursion control for the post-effect Echo."),
    Choice("OffFbkMode", 1, 0, 2, 0, "Select whether/how Feedback is reduced while the effect is Off"),
    Linear("OffFbkModifier", 0.0, 0.0, 1.0, 1.0, kOffFbkModifier),
    Choice("FilterPosition", 0, 0, 3, 0, kFilterPosition),
    Choice("FilterType", 0, 0, 3, 0, kFilterType),
    Linear("Filter", 0.0, -1.0, 1.0, 0.0, kFilter),
};

constexpr ValueRow kBraker[] = {
    Linear("Curve", 0.0, -1.0, 1.0, 0.0, "The curve of the braker (from hardest to softest)"),
    Linear("BPM", 60.0, 0.0, 240.0, 60.0, "The BPM of the braker (temporary for now until we use project BPM"),
    Choice("Beats", 7, 4, 13, 7, kBeatIndex),
    Number("BeatsValue", 1.0, "The number of beats we apply the braker over"),
    Flag("Brake", false, "To engage the braker"),
};

constexpr ValueRow kRepeaterEffects[] = {
    Switch("EffectOn", false, kEffectOn),
    Linear("Mix", 1.0, 0.0, 1.0, 0.0, "The overall blend of Wet/Dry signal."),
    Choice("MixCurve", 0, 0, 2, 0, "Select the blend curve profile for the Mix control."),
    Choice("SpeedPitchRange", 0, 0, 5, 0, "Selects the range of the Speed/Pitch control."),
    Linear("SpeedOrPitch", 0.5, 0.0, 1.0, 0.5,
           "Speed/Pitch macro, mode dependent control of Varispeed/Pitch-Shift/Time-Stretch playback."),
    Switch("SpeedPitchInverted", false, "Invert the action of the Speed/Pitch control."),
    Choice("SpeedPitchMode", 0, 0, 2, 0, "Select the type of Speed/Pitch control."),
    Choice("ResamplerMode", 0, 0, 1, 0, "Select the audio processing mode for resampled playback."),
    Linear("Grains", 0.5, 0.0, 1.0, 0.0, "Control the density of granular playback."),
    Linear("Shreds", 0.0, 0.0, 1.0, 0.0, "Activate and control the speed of the Shredder function."),
    Linear("Repeats", 0.0, 0.0, 1.0, 0.0, "Activate and control the speed of the Repeater function."),
    Choice("RepeatModifier", 0, 0, 2, 0, "Apply dotted or triple timing to the Repeats function."),
    Choice("RepeatDomain", 0, 0, 2, 0, "Select the length of the Repeater Domain."),
    Choice("RecordMode", 1, 0, 2, 0, "Select the conditions/treatment of audio capture."),
    Choice("ReplayMode", 1, 0, 2, 0, "Select which section of captured audio is replayed, and when playback starts."),
    Choice("RetriggerMode", 0, 0, 2, 0,
           "Select what happens when the Beats cycle expires or a ManualTrigger event occurs."),
    Switch("ManualTrigger", false, "Manually Trigger or Re-sync the effect."),
    Switch("BpmHasPriority", true, kBpmHasPriority),
    Linear("BeatsTimeInSeconds", 0.5, 0.001, 16.0, 0.001, "the current effect time base, in seconds"),
    kBpmTempoRow,
    Choice("Beats", 7, 0, 13, 7, kBeats),
    kBeatsValueRow,
    Switch("BeatsReSyncs", false, kBeatsReSyncs),
    Choice("FilterPosition", 0, 0, 1, 0, kFilterPosition),
    Choice("FilterType", 0, 0, 3, 0, kFilterType),
    Linear("Filter", 0.0, -1.0, 1.0, 0.0, kFilter),
};

constexpr ValueRow kCrusher[] = {
    Linear("WetDry", 0.0, 0.0, 1.0, 0.1, kWetDry),
    Linear("Crush", 0.0, 0.0, 1.0, 0.0, "The intensity of brush to apply."),
    Linear("Blend", 0.5, 0.0, 1.0, 0.5, "The ratio of crush amount between downsample and bitcrush."),
};

}  // namespace

DelayEffectsNode::DelayEffectsNode() : Node("delayEffects", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::EffectEngine, kDelayEffects);
}

DelayNode::DelayNode() : Node("delay", data::ALLOW_NO_CHILDREN) { DeclareValues(*this, Generation::Simple, kDelay); }

EchoNode::EchoNode() : Node("echo", data::ALLOW_NO_CHILDREN) { DeclareValues(*this, Generation::Simple, kEcho); }

DelayLineNode::DelayLineNode() : Node("delayLineNode", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kDelayLine);
}

ModDelayEffectsNode::ModDelayEffectsNode() : Node("modDelayEffects", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::EffectEngine, kModDelayEffects);
}

FlangerNode::FlangerNode() : Node("flanger", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kFlanger);
}

PhaserNode::PhaserNode() : Node("phaser", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kPhaser);
}

ModulatedFilterNode::ModulatedFilterNode() : Node("modulatedFilter", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kModulatedFilter);
}

ReverbNode::ReverbNode() : Node("reverb", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kReverb);
}

IRConvolutionReverbNode::IRConvolutionReverbNode() : Node("irConvolutionReverb", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::EffectEngine, kIRConvolutionReverb);
}

BrakeEffectsNode::BrakeEffectsNode() : Node("brakeEffects", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::EffectEngine, kBrakeEffects);
}

BrakerNode::BrakerNode() : Node("braker", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kBraker);
}

RepeaterEffectsNode::RepeaterEffectsNode() : Node("repeaterEffects", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::EffectEngine, kRepeaterEffects);
}

CrusherNode::CrusherNode() : Node("crusher", data::ALLOW_NO_CHILDREN) {
  DeclareValues(*this, Generation::Simple, kCrusher);
}

}  // namespace velmor::audio::model
