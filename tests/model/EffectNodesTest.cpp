#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <typeindex>

#include "AudioNodeTestSupport.h"
#include "model/EffectNodes.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

namespace audio_model = audio::model;
using Scale = data::ControlRange<double>::Kind;

struct Bounds {
  double minimum;
  double maximum;
  double origin;
  int scale;
};

Bounds Lin(double minimum, double maximum, double origin) { return {minimum, maximum, origin, Scale::Linear}; }
Bounds Log(double minimum, double maximum, double origin) { return {minimum, maximum, origin, Scale::Logarithmic}; }
const std::optional<Bounds> kNone;
const Bounds kSwitch = Lin(0, 1, 0);

// One value: its type ('b' bool, 'i' signed 32-bit, 'd' double), default, range and description.
struct Row {
  std::string name;
  char type;
  double defaultValue;
  std::optional<Bounds> range;
  std::string description;
};

struct EffectTable {
  std::string key;
  std::type_index type;
  bool engine;  // effect-engine values are transient; simple nodes save theirs
  std::vector<Row> rows;
};

const double kFloatBound = 0.00800000037997961;
const double kLargest = std::numeric_limits<double>::max();

const char* const kEffectOn = "Switch the Effect On or Off.";
const char* const kPriority = "Whether the BPM or manual effect time takes priority.";
const char* const kTempo = "The tempo value used for the effect timebase.";
const char* const kBeats = "The Beat Multiplier to apply.";
const char* const kRatio = "The Beat Multiplier as a ratio.";
const char* const kLock = "Retain Beat Scaling when Beats changes.";
const char* const kReSyncs = "Select whether the effect timing resets when Beats changes.";
const char* const kFbkModifier = "The amount that Feedback will be reduced by/to while the effect is Off.";
const char* const kFilterPosition = "Select operation/position of the effact signal tone filter";
const char* const kFilterType = "Select the type of tone filter to apply";
const char* const kFilter = "Tone control for the effect signal.";
const char* const kIndex = "The index of the current beats value";
const char* const kLfoBpm = "The bpm component of the LFO frequency.";
const char* const kLfoBeats = "The beats component of the LFO frequency.";
const char* const kDepth = "The depth of the delay (how much wet mix is applied)";
const char* const kFeedback = "The percentage we multiply the input signal into the delay buffer";
const char* const kDelayBeats = "The number of beats we apply the delay over";
const char* const kDelayBpm = "The BPM of the delay (temporary for now until we use project BPM";
const char* const kWetDry = "The ratio of gain to between the wet and dry signal.";
const char* const kFeedbackGain = "The amount of gain to apply to the feedback signal.";

std::vector<EffectTable> Tables() {
  return {
      {"delayEffects",
       typeid(audio_model::DelayEffectsNode),
       true,
       {{"EffectOn", 'b', 0, kSwitch, kEffectOn},
        {"EffectType", 'i', 0, Lin(0, 6, 0), "Selects the overall type of Delay Effect."},
        {"Mix", 'd', 0, Lin(0, 1, 0), "The blend of Wet/Dry signal, or the Send Level, depending on EffectType."},
        {"BpmHasPriority", 'b', 1, kSwitch, "Whether the BPM or manual Delay time takes priority."},
        {"DelayTimeSeconds", 'd', 0.5, Lin(kFloatBound, 8, kFloatBound), "The current base delay time in seconds."},
        {"BpmTempo", 'd', 120, Lin(1, 480, 1), kTempo},
        {"Beats", 'i', 7, Lin(0, 13, 7), kBeats},
        {"BeatsValue", 'd', 1, Lin(0.015625, 64, 1), kRatio},
        {"BeatScaling", 'd', 1, Log(0.5, 2, 1), "Scaling of the Delay Time against the current Beat Multiplier."},
        {"ScalingLock", 'b', 0, kSwitch, kLock},
        {"StereoDelayMode", 'i', 2, Lin(0, 3, 0), "The type of Stereo Delay Time modification."},
        {"StereoDelayModifer", 'd', 0, Lin(-0.5, 0.5, 0),
         "The direction and amount of Stereo Delay Time modification."},
        {"StereoWidth", 'd', 1, Lin(0, 1, 1), "Controls the stereo width of the Wet output."},
        {"Reverse", 'b', 0, kSwitch, "Activates the Reverse Delay effect."},
        {"Loop", 'b', 0, kSwitch, "Activates the Looped/Frozen Delay effect."},
        {"Feedback", 'd', 0, Lin(0, 1, 0), "The amount of signal that is fed back recursively."},
        {"OffFbkMode", 'i', 0, Lin(0, 2, 0), "Select whether/how Feedback should be reduced while the effect is Off"},
        {"OffFbkModifier", 'd', 1, Lin(0, 1, 1), kFbkModifier},
        {"Filter", 'd', 0, Lin(0, 1, 0), kFilter}}},
      {"delay",
       typeid(audio_model::DelayNode),
       false,
       {{"Depth", 'd', 0.5, Lin(0, 1, 0), kDepth},
        {"Feedback", 'd', 0, Lin(0, 1, 0), kFeedback},
        {"BeatsValue", 'd', 1, kNone, kDelayBeats},
        {"Beats", 'i', 7, Lin(2, 11, 7), kIndex},
        {"BPM", 'd', 60, Lin(0, 240, 0), kDelayBpm}}},
      {"echo",
       typeid(audio_model::EchoNode),
       false,
       {{"Depth", 'd', 1, Lin(0, 1, 0), kDepth},
        {"Feedback", 'd', 0.61, Lin(0, 1, 0), kFeedback},
        {"FilterFrequency", 'd', 1043.8, Log(100, 17000, 100), "The center frequency of the combo filter in Hz"},
        {"BeatsValue", 'd', 1, kNone, kDelayBeats},
        {"Beats", 'i', 7, Lin(2, 11, 7), kIndex},
        {"BPM", 'd', 60, Lin(0, 240, 0), kDelayBpm}}},
      {"delayLineNode",
       typeid(audio_model::DelayLineNode),
       false,
       {{"ActiveDelay", 'd', 0, Lin(0, kLargest, 0), "The time in samples to delay the audio"},
        {"MaxDelay", 'd', 4096, Lin(0, kLargest, 0), "The maximum time in samples that the audio can be delayed"},
        {"ReportDelay", 'b', 0, kNone, "Enable reporting of latency with the same value as this nodes delay"}}},
      {"modDelayEffects",
       typeid(audio_model::ModDelayEffectsNode),
       true,
       {{"EffectOn", 'b', 0, kSwitch, "Whether the Effect is On or Off."},
        {"EffectType", 'i', 0, Lin(0, 0, 0), "Selects the type of Modulated Delay Effect."},
        {"EffectLevel", 'd', 0, Lin(0, 1, 0), "Control the amount of effect audible inthe output."},
        {"Feedback", 'd', 0.25, Lin(0, 1, 0), "Control the resonance/recursion of the effect signal."},
        {"FeedbackInverted", 'b', 0, kSwitch,
         "Select negative polarity (inverted) feedback vs positive (non-inverted)."},
        {"BaseDelay", 'd', 0.42, Lin(0.2, 12, 0.2), "Control the delay time from which the LFO sweep extends."},
        {"SweepDepth", 'd', 0, Lin(0, 1, 0), "Control the extent to which the LFO sweep modulates the delay time."},
        {"SweepShape", 'i', 3, Lin(0, 5, 0), "Select the LFO waveform used for modulation."},
        {"RippleModulation", 'd', 0, Lin(0, 1, 0),
         "The amount and speed of secondary 'Ripple' modulation to superimpose."},
        {"LowCutFrequency", 'd', 100, Log(10, 1000, 1000), "The lower cutoff frequency of the effect Wet signal."},
        {"HighCutFrequency", 'd', 15000, Log(1250, 20000, 1250),
         "The upper cutoff frequency of the effect Wet signal."},
        {"SpreadMode", 'i', 2, Lin(0, 2, 0),
         "Select the type of stereo spread effect to apply according to SpreadControl."},
        {"SpreadControl", 'd', 0, Lin(-1, 1, 0),
         "Control the direction and amount of the selected stereo Spread modulation to apply."},
        {"BpmHasPriority", 'b', 1, kSwitch, kPriority},
        {"SweepInHertz", 'd', 0.125, Log(0.001, 1000, 0.001), "The current LFO sweep frequency in cycles per second."},
        {"BpmTempo", 'd', 120, Lin(1, 480, 1), kTempo},
        {"Beats", 'i', 10, Lin(0, 13, 7), kBeats},
        {"BeatsValue", 'd', 4, Lin(0.015625, 64, 1), "The Beat Multiplier, scaled, as a numerical value."},
        {"BeatScaling", 'd', 1, Log(0.5, 2, 1), "Scaling of the Sweep rate against the current Beats multiplier."},
        {"ScalingLock", 'b', 0, kSwitch, kLock},
        {"SyncAtBeatsChange", 'b', 0, kSwitch, kReSyncs},
        {"SyncAtEffectOn", 'b', 1, kSwitch,
         "selects whether the effect timing resets when the effect is switched on"}}},
      {"flanger",
       typeid(audio_model::FlangerNode),
       false,
       {{"WetGain", 'd', 0, Lin(0, 1, 0), "The amount of gain to apply to the wet signal."},
        {"FeedbackGain", 'd', 0.25, Lin(0, 1, 0.25), kFeedbackGain},
        {"Delay", 'd', 2.21, Log(0.5, 10, 2.21), "The delay time of the flanger, in milliseconds."},
        {"Depth", 'd', 1, Lin(0, 1, 1), "The sweep range of the LFO."},
        {"BPM", 'd', 60, Lin(0, 240, 0), kLfoBpm},
        {"Beats", 'i', 7, Lin(2, 13, 7), kLfoBeats},
        {"BeatsValue", 'd', 1, kNone, kLfoBeats}}},
      {"phaser",
       typeid(audio_model::PhaserNode),
       false,
       {{"WetDry", 'd', 0.25, Lin(0, 1, 0.25), kWetDry},
        {"FeedbackGain", 'd', 0.829, Lin(0, 1, 0.829), kFeedbackGain},
        {"Q", 'd', 0.044, Log(0.01, 0.2, 0.044), "The Q factor of the all pass filter."},
        {"BPM", 'd', 60, Lin(0, 240, 0), kLfoBpm},
        {"Beats", 'i', 7, Lin(2, 13, 7), kLfoBeats},
        {"BeatsValue", 'd', 1, kNone, kLfoBeats}}},
      {"modulatedFilter",
       typeid(audio_model::ModulatedFilterNode),
       false,
       {{"Type", 'd', 1, Lin(0, 1, 0), "The type of the filter (<0.5 = low pass, >=0.5 high pass)"},
        {"Depth", 'd', 0, Lin(0, 1, 0), "The depth of the filter (affects the frequency and wet mix)"},
        {"Resonance", 'd', 2, Lin(0.1, 3, 0.1), "The resonance of the high pass filter"},
        {"LFO", 'd', 0, Lin(0, 1, 0), "The percentage we modulate the depth (frequency/wet mix)"},
        {"MinimumFrequency", 'd', 20, Lin(10, 22000, 10), "The minimum frequency of the filter"},
        {"MaximumFrequency", 'd', 22000, Lin(10, 22000, 10), "The maximum frequency of the filter"},
        {"BeatsValue", 'd', 1, kNone, "The period of the LFO"},
        {"Beats", 'i', 7, Lin(2, 13, 7), kIndex},
        {"BPM", 'd', 60, Lin(0, 240, 0), "The BPM of the LFO"}}},
      {"reverb",
       typeid(audio_model::ReverbNode),
       false,
       {{"DryGain", 'd', 1, Lin(0, 1, 1), "The amount of dry signal."},
        {"WetGain", 'd', 0, Lin(0, 1, 0), "The amount of wet signal."},
        {"PreDelay", 'd', 10, Lin(0, 200, 10), "The time in milliseconds before initial reflections."},
        {"RoomSize", 'd', 0.5, Lin(0, 1, 0.5), "The room size, simulates larger or smaller spaces."},
        {"MinimumFrequency", 'd', 60, Log(10, 22000, 60), "The lower cutoff frequency of the band pass filter."},
        {"MaximumFrequency", 'd', 5000, Log(10, 22000, 5000), "The higher cutoff frequency of the band pass filter."}}},
      {"irConvolutionReverb",
       typeid(audio_model::IRConvolutionReverbNode),
       true,
       {{"EffectOn", 'b', 0, kSwitch, kEffectOn},
        {"Mix", 'd', 0.5, Lin(0, 1, 0), "The blend of Wet/Dry signal, or the Send Level, depending on MixMode."},
        {"MixMode", 'i', 1, Lin(0, 2, 0), "Select the control arrangement for Send, Wet, and Dry signals."},
        {"SendWidth", 'd', 1, Lin(0, 1, 0), "Optionally reduce the Send signal from Stereo (1.0) to Mono (0.0)."},
        {"DryGainToTail", 'd', 1, Lin(0, 1, 1), "The amount of dry Send signal input to Tail convolution."},
        {"EarlyReflectionGainToTail", 'd', 0.4, Lin(0, 1, 0),
         "The amount of Early Reflection output signal forwarded to Tail convolution."},
        {"ReverbSize", 'd', 1, Log(0.5, 2, 1), "Time scaling applied to the Tail convolution IR."},
        {"AttackTime", 'd', 0, Lin(0, 1000, 0), "Attack time in milliseconds, shaping the Tail impulse response."},
        {"HoldTime", 'd', 15, Log(0.001, 300, 0.001), "Hold time in milliseconds, shaping the Tail impulse response."},
        {"DecayTime", 'd', 1000, Log(10, 10000, 10), "Decay time in milliseconds, shaping the Tail impulse response."},
        {"EarlyReflectionGain", 'd', 0.5, Lin(0, 1, 0),
         "Blend Early Reflections convolution into the Wet output signal."},
        {"TailGain", 'd', 0.42, Lin(0, 1, 0), "Blend Tail convolution into the Wet output signal."},
        {"WetOutputGain", 'd', 1, Lin(0, 1, 0), "Overall Wet output gain adjustment."},
        {"OutputWidth", 'd', 1, Lin(0, 2, 1),
         "Wet signal stereo width control, 0 to 1 reduces, 1 to 2 enhances width."},
        {"ContourControl", 'd', -0.2, Lin(-1, 1, 0), "Control Filter control, for the effect Wet signal output."},
        {"ContourIsToneBalance", 'b', 0, kSwitch, "Select a Tone Balance filter (true), vs. a Combo filter (false)."}}},
      {"brakeEffects",
       typeid(audio_model::BrakeEffectsNode),
       true,
       {{"EffectOn", 'b', 0, kSwitch, kEffectOn},
        {"EffectType", 'i', 0, Lin(0, 5, 0), "selects the overall type of brake effect"},
        {"Brake", 'd', 0.5, Lin(0, 1, 0),
         "Brake macro, mode dependent control of Rollout time, Spin-Up, effect mix and triggers."},
        {"Mix", 'd', 1, Lin(0, 1, 0), "The overall blend of Wet/Dry signal."},
        {"MixCurve", 'i', 1, Lin(0, 2, 0), "Selects the blend curve profile for the Mix control."},
        {"EchoSendMode", 'i', 7, Lin(0, 7, 0),
         "Select which phases of the effect will have the post-effect Echo applied."},
        {"EchoMixMode", 'i', 2, Lin(0, 2, 0), "Selects the Send/Wet/Dry routing used for the post-effect Echo."},
        {"TriggerMode", 'i', 0, Lin(0, 3, 0), "Selects the conditions that trigger/reset the primary Rollout effect."},
        {"StopTime", 'd', 1, Log(0.0625, 8, 1), "Scale the Rollout effect time against the Beats multiplier."},
        {"StopCurve", 'd', 0, Lin(-1, 1, 0), "Anount of negative or positive curvature to apply in the Rollout phase."},
        {"Character", 'd', 0, Lin(0, 1, 0), "The amount of mode-dependent Character to apply to the effect."},
        {"ContinueAction", 'i', 0, Lin(0, 6, 0),
         "Select the action to take following completion of the Rollout phase."},
        {"SpinbackTime", 'd', 1.7, Lin(0.5, 5, 0.5), "The time/speed setting for the Spinback feature."},
        {"BpmHasPriority", 'b', 1, kSwitch, kPriority},
        {"ScaledBeatsSeconds", 'd', 0.5, Lin(0.001, 32, 0.001), "The current base delay time in seconds."},
        {"BpmTempo", 'd', 120, Lin(1, 480, 1), kTempo},
        {"Beats", 'i', 7, Lin(0, 13, 7), kBeats},
        {"BeatsValue", 'd', 1, Lin(0.015625, 64, 1), kRatio},
        {"BeatsReSyncs", 'b', 0, kSwitch, kReSyncs},
        {"BeatScaling", 'd', 1, Log(0.5, 2, 1), "Scaling of the Delay Time against the current Beats multiplier."},
        {"ScalingLock", 'b', 0, kSwitch, kLock},
        {"EchoLevel", 'd', 0, Lin(0, 1, 1), "Controls the post-effect Echo return level."},
        {"Feedback", 'd', 0, Lin(0, 1, 0), "Recursion control for the post-effect Echo."},
        {"OffFbkMode", 'i', 1, Lin(0, 2, 0), "Select whether/how Feedback is reduced while the effect is Off"},
        {"OffFbkModifier", 'd', 0, Lin(0, 1, 1), kFbkModifier},
        {"FilterPosition", 'i', 0, Lin(0, 3, 0), kFilterPosition},
        {"FilterType", 'i', 0, Lin(0, 3, 0), kFilterType},
        {"Filter", 'd', 0, Lin(-1, 1, 0), kFilter}}},
      {"braker",
       typeid(audio_model::BrakerNode),
       false,
       {{"Curve", 'd', 0, Lin(-1, 1, 0), "The curve of the braker (from hardest to softest)"},
        {"BPM", 'd', 60, Lin(0, 240, 60), "The BPM of the braker (temporary for now until we use project BPM"},
        {"Beats", 'i', 7, Lin(4, 13, 7), kIndex},
        {"BeatsValue", 'd', 1, kNone, "The number of beats we apply the braker over"},
        {"Brake", 'b', 0, kNone, "To engage the braker"}}},
      {"repeaterEffects",
       typeid(audio_model::RepeaterEffectsNode),
       true,
       {{"EffectOn", 'b', 0, kSwitch, kEffectOn},
        {"Mix", 'd', 1, Lin(0, 1, 0), "The overall blend of Wet/Dry signal."},
        {"MixCurve", 'i', 0, Lin(0, 2, 0), "Select the blend curve profile for the Mix control."},
        {"SpeedPitchRange", 'i', 0, Lin(0, 5, 0), "Selects the range of the Speed/Pitch control."},
        {"SpeedOrPitch", 'd', 0.5, Lin(0, 1, 0.5),
         "Speed/Pitch macro, mode dependent control of Varispeed/Pitch-Shift/Time-Stretch playback."},
        {"SpeedPitchInverted", 'b', 0, kSwitch, "Invert the action of the Speed/Pitch control."},
        {"SpeedPitchMode", 'i', 0, Lin(0, 2, 0), "Select the type of Speed/Pitch control."},
        {"ResamplerMode", 'i', 0, Lin(0, 1, 0), "Select the audio processing mode for resampled playback."},
        {"Grains", 'd', 0.5, Lin(0, 1, 0), "Control the density of granular playback."},
        {"Shreds", 'd', 0, Lin(0, 1, 0), "Activate and control the speed of the Shredder function."},
        {"Repeats", 'd', 0, Lin(0, 1, 0), "Activate and control the speed of the Repeater function."},
        {"RepeatModifier", 'i', 0, Lin(0, 2, 0), "Apply dotted or triple timing to the Repeats function."},
        {"RepeatDomain", 'i', 0, Lin(0, 2, 0), "Select the length of the Repeater Domain."},
        {"RecordMode", 'i', 1, Lin(0, 2, 0), "Select the conditions/treatment of audio capture."},
        {"ReplayMode", 'i', 1, Lin(0, 2, 0),
         "Select which section of captured audio is replayed, and when playback starts."},
        {"RetriggerMode", 'i', 0, Lin(0, 2, 0),
         "Select what happens when the Beats cycle expires or a ManualTrigger event occurs."},
        {"ManualTrigger", 'b', 0, kSwitch, "Manually Trigger or Re-sync the effect."},
        {"BpmHasPriority", 'b', 1, kSwitch, kPriority},
        {"BeatsTimeInSeconds", 'd', 0.5, Lin(0.001, 16, 0.001), "the current effect time base, in seconds"},
        {"BpmTempo", 'd', 120, Lin(1, 480, 1), kTempo},
        {"Beats", 'i', 7, Lin(0, 13, 7), kBeats},
        {"BeatsValue", 'd', 1, Lin(0.015625, 64, 1), kRatio},
        {"BeatsReSyncs", 'b', 0, kSwitch, kReSyncs},
        {"FilterPosition", 'i', 0, Lin(0, 1, 0), kFilterPosition},
        {"FilterType", 'i', 0, Lin(0, 3, 0), kFilterType},
        {"Filter", 'd', 0, Lin(-1, 1, 0), kFilter}}},
      {"crusher",
       typeid(audio_model::CrusherNode),
       false,
       {{"WetDry", 'd', 0, Lin(0, 1, 0.1), kWetDry},
        {"Crush", 'd', 0, Lin(0, 1, 0), "The intensity of brush to apply."},
        {"Blend", 'd', 0.5, Lin(0, 1, 0.5), "The ratio of crush amount between downsample and bitcrush."}}},
  };
}

// The value has the row's type and range.
template <typename T>
void ExpectTypeAndRange(const data::DataValueBase& value, const Row& row) {
  const auto* typed = dynamic_cast<const data::DataValue<T>*>(&value);
  ASSERT_NE(typed, nullptr) << "type " << row.type;
  const auto* range = typed->GetRange();
  ASSERT_EQ(range != nullptr, row.range.has_value());
  if (range == nullptr) return;
  EXPECT_DOUBLE_EQ(static_cast<double>(range->min), row.range->minimum);
  EXPECT_DOUBLE_EQ(static_cast<double>(range->max), row.range->maximum);
  EXPECT_DOUBLE_EQ(static_cast<double>(range->origin), row.range->origin);
  EXPECT_EQ(range->kind, row.range->scale);
}

// The JSON member holds the row's default in the row's type.
void ExpectDefault(const rapidjson::Value& member, const Row& row) {
  switch (row.type) {
    case 'b':
      ASSERT_TRUE(member.IsBool());
      EXPECT_EQ(member.GetBool(), row.defaultValue != 0);
      break;
    case 'i':
      ASSERT_TRUE(member.IsInt());
      EXPECT_EQ(member.GetInt(), static_cast<int>(row.defaultValue));
      break;
    default:
      ASSERT_TRUE(member.IsNumber());
      EXPECT_EQ(member.GetDouble(), row.defaultValue);
  }
}

// The member names of the group's JSON image, in order.
std::vector<std::string> ImageNames(const rapidjson::Value& image) {
  std::vector<std::string> names;
  for (const auto& member : image.GetObject()) names.emplace_back(member.name.GetString());
  return names;
}

class EffectNodesTest : public testing::AudioNodeFixture {
 protected:
  // The group's JSON image, flagged values included or not.
  rapidjson::Document Image(const data::DataGroup& group, bool withFlaggedValues) {
    const data::DataGroupSerializationJSON serialization(false, withFlaggedValues, factory, nullptr);
    rapidjson::Document document;
    document.Parse(serialization.Serialize(group).c_str());
    return document;
  }
};

TEST_F(EffectNodesTest, EveryEffectNodeDeclaresItsValueTableAndWritesItInOrder) {
  const std::vector<std::string> nodeValues = {"NodeId", "Enabled", "Bypass", "RenderActive"};
  for (const EffectTable& table : Tables()) {
    SCOPED_TRACE(table.key);
    const auto group = Make(table.key);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(std::type_index(typeid(*group)), table.type);
    EXPECT_EQ(group->AddChild(Make("node")), nullptr);

    const auto& values = group->GetValues();
    ASSERT_EQ(values.size(), nodeValues.size() + table.rows.size());
    std::vector<std::string> names = nodeValues;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const Row& row = table.rows[i];
      const data::DataValueBase& value = *values[nodeValues.size() + i];
      SCOPED_TRACE(row.name);
      names.push_back(row.name);
      EXPECT_EQ(value.GetName(), row.name);
      EXPECT_STREQ(value.GetDescription(), row.description.c_str());
      EXPECT_FALSE(value.IsExcludedFromUndo());
      EXPECT_EQ(value.IsFullSerialisationOnly(), table.engine);
      if (row.type == 'b') ExpectTypeAndRange<bool>(value, row);
      if (row.type == 'i') ExpectTypeAndRange<std::int32_t>(value, row);
      if (row.type == 'd') ExpectTypeAndRange<double>(value, row);
    }

    const rapidjson::Document full = Image(*group, true);
    ASSERT_TRUE(full.IsObject() && full.HasMember(table.key.c_str()));
    const rapidjson::Value& image = full[table.key.c_str()];
    EXPECT_EQ(ImageNames(image), names);
    for (const Row& row : table.rows) {
      SCOPED_TRACE(row.name);
      ExpectDefault(image[row.name.c_str()], row);
    }
    // A saved effect file keeps the simple nodes' values and none of the effect engine's.
    const rapidjson::Document saved = Image(*group, false);
    const std::vector<std::string> savedNames(names.begin() + 4, names.end());
    EXPECT_EQ(ImageNames(saved[table.key.c_str()]), table.engine ? std::vector<std::string>{} : savedNames);
  }
}

// A value set through the registry to the sent JSON reads back as the expected text.
TEST_F(EffectNodesTest, SetDataClampsIntoEachNodesOwnRange) {
  using testing::Num;
  const std::vector<ClampCase> cases = {
      {"delayEffects", "DelayTimeSeconds", "0.001", Num(kFloatBound)},
      {"delayEffects", "DelayTimeSeconds", "10", Num(8)},
      {"delay", "Beats", "0", "2"},
      {"echo", "Beats", "13", "11"},
      {"delay", "BeatsValue", "1.5", Num(1.5)},
      {"delayLineNode", "MaxDelay", "1e300", Num(1e300)},
      {"delayLineNode", "MaxDelay", "-1", Num(0)},
      {"modDelayEffects", "EffectType", "3", "0"},
      {"flanger", "Beats", "0", "2"},
      {"phaser", "Beats", "13", "13"},
      {"phaser", "Q", "1", Num(0.2)},
      {"modulatedFilter", "Type", "0.49", Num(0.49)},
      {"modulatedFilter", "Type", "2", Num(1)},
      {"irConvolutionReverb", "HoldTime", "0", Num(0.001)},
      {"irConvolutionReverb", "DecayTime", "20000", Num(10000)},
      {"irConvolutionReverb", "OutputWidth", "1.5", Num(1.5)},
      {"irConvolutionReverb", "SendWidth", "1.5", Num(1)},
      {"reverb", "PreDelay", "500", Num(200)},
      {"brakeEffects", "StopTime", "16", Num(8)},
      {"brakeEffects", "StopTime", "0.01", Num(0.0625)},
      {"brakeEffects", "FilterPosition", "3", "3"},
      {"repeaterEffects", "FilterPosition", "3", "1"},
      {"repeaterEffects", "BeatsTimeInSeconds", "20", Num(16)},
      {"braker", "Beats", "2", "4"},
  };
  ExpectSetDataReadsBack(cases);
}

}  // namespace
}  // namespace velmor::tidewheel::model
