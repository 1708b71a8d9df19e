#include <gtest/gtest.h>

#include <limits>

#include "AudioNodeTestSupport.h"
#include "model/Sample.h"

namespace velmor::tidewheel::model {
namespace {

using testing::FlaggedValueSpec;
using testing::kBoth;
using testing::kNeither;
using testing::kNoUndo;
using testing::kTransient;
using testing::NodeGroupRows;
using testing::NodeRows;
using testing::Num;
using testing::Nums;
using testing::Row;

struct ValueTable {
  std::string key;
  std::vector<FlaggedValueSpec> rows;
};

const char* const kGain = "The gain applied to the input audio";
const char* const kEffectOn = "Whether the currently loaded effect is turned on or not";
const char* const kEffectMode = "The mode the currently loaded effect is in (i.e. pre/no/tail process)";
const char* const kMacroValue =
    "The macro value, changes to which will be propagated to connected nodes using the rules associated with the "
    "macro node.";
const std::vector<double> kDetailLevels = {1824, 912, 456, 228, 114, 57, 28.5, 14.25};

std::vector<FlaggedValueSpec> EqBand(const std::string& band, double frequency, const std::string& filter,
                                     const std::string& frequencyText) {
  return {Row(band + "Frequency", Num(frequency), kNeither, frequencyText + " of the " + filter),
          Row(band + "Q", Num(0.707), kNeither, "The resonance of the " + filter),
          Row(band + "Gain", Num(0.0), kNeither, "The gain of the " + filter)};
}

std::vector<FlaggedValueSpec> Joined(std::vector<std::vector<FlaggedValueSpec>> parts) {
  std::vector<FlaggedValueSpec> rows;
  for (auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

std::vector<ValueTable> NodeTables() {
  return {
      {"node", NodeRows({})},
      {"graphIn", NodeRows({})},
      {"out", NodeRows({})},
      {"passThrough", NodeRows({})},
      {"nodeGroup", NodeGroupRows({})},
      {"cacheNode", NodeRows({Row("IsCapturing", "0", kBoth, "Whether the node is capturing audio samples"),
                              Row("Position", Num(0), kBoth, "Fill position in samples")})},
      {"connection",
       {Row("From", "-1", kBoth, "The ID of the node from which this connection originates"),
        Row("To", "-1", kBoth, "The ID of the node to which this connection goes"),
        Row("FromPort", "-1", kBoth, "The port of the 'from' node from which this connection originates"),
        Row("ToPort", "-1", kBoth, "The port of the 'to' node to which this connection is bound"),
        Row("Type", "0", kBoth, "Type of the connection, event or audio"),
        Row("Label", "", kBoth, "Optional label for the connection")}},
      {"macro", NodeRows({})},
      {"booleanMacro", NodeRows({Row("Value", "0", kTransient, kMacroValue)})},
      {"effectMacro", NodeRows({Row("Value", Num(0), kNeither, kMacroValue)})},
      {"rule",
       {Row("Inputs", "", kNeither, "The inputs parameter names of macro rule"),
        Row("Output", "", kNeither, "Output parameter name of macro rule")}},
      {"range",
       {Row("MinIn", Num(0), kNeither, "Minimum input"), Row("MaxIn", Num(0), kNeither, "Maximum input"),
        Row("MinOut", Num(0), kNeither, "Minimum output"), Row("MaxOut", Num(0), kNeither, "Maximum output"),
        Row("CurveType", Num(0), kNeither,
            "The type of curve we denormalise the macro input over (0.0 = linear, 1.0 = logarithmic)"),
        Row("ClampInput", Num(0), kNeither,
            "Whether the range will clamp input values to always be inside its defined input range (0.0 = false, "
            "1.0 = true)")}},
  };
}

std::vector<ValueTable> SamplerTables() {
  return {
      {"sampler",
       NodeRows({
           Row("NoteRetriggerEnabled", "0", kTransient,
               "Whether playing the same note twice should stop the previously playing note before starting the new "
               "one."),
           Row("RoundRobinEnabled", "0", kBoth, "Whether round robin samples are supported by this sampler node"),
           Row("ReleaseSamplesEnabled", "0", kBoth, "Whether release samples are supported by this sampler node"),
           Row("SyncPerSample", "0", kBoth,
               "If true, per-Sample sync state will override the global sampler sync state when playing samples"),
           Row("TransportGenerationSampleId", "-1", kBoth,
               "The Id of the sample that sample transport events are generated for when played"),
           Row("ExpectedSampleCountForProgressTracking", "-1", kTransient,
               "The number of samples that are expected to be loaded to this SamplerNodeController, i.e. the total "
               "against which we should compare the current number of loaded samples for progress tracking "
               "purposes."),
           Row("MaxPolyphony", "1", kNoUndo, "The maximum polyphony that the SamplerNode will have"),
           Row("MaxNumSamples", "1", kNoUndo,
               "The maximum number of samples that can be registered to the SamplerNode"),
           Row("NumFadingVoices", "1", kNoUndo,
               "The number of voices that will be used for fading samples in the SamplerNode"),
           Row("CurrentPolyphony", "1", kNeither, "The current polyphony of the SamplerNode"),
           Row("PlayheadPosition", Num(0), kNoUndo,
               "The last known position in seconds of the most recently played sample"),
           Row("MostRecentPlayingSampleId", "-1", kBoth,
               "The id of the most recent playing sample. -1 if no sample is playing"),
           Row("Mute", "0", kBoth,
               "Whether the sampler is muted or not. When the sampler is muted, its voices maintain state but do not "
               "get audio callbacks."),
           Row("Sync", "0", kNeither,
               "Whether the voices in the sampler are synced to the tempos from tempo map events."),
           Row("PitchShiftingMethod", "0", kNeither, "Voice pitch shifting / time stretching method"),
           Row("GlideEnabled", "0", kNeither, "Whether note gliding is enabled or not."),
           Row("GlideMode", "0", kNeither, "The glide mode for the sampler."),
           Row("GlideDuration", Num(0), kNeither, "The duration of the glide."),
           Row("TransposeMode", "2", kNeither, "How voices should be transposed by the sampler."),
       })},
      {"sampleSlot", {}},
      {"voice",
       {Row("PlayheadPosition", Num(0), kBoth, "Voice playhead position"),
        Row("SampleId", "-1", kBoth, "ID of the sample this voice is playing")}},
      {"samplePlaybackControlNode",
       NodeRows(
           {Row("PitchSemitoneOffset", Num(0), kTransient, "The key shift value of the given cue in semitones"),
            Row("TimeStretchMultiplier", Num(1), kTransient, "The time stretch multiplicative factor of the given cue"),
            Row("SamplerPitchOffset", Num(0), kTransient, "The key shift value from the source deck"),
            Row("SamplerPlaybackSpeed", Num(1), kTransient,
                "The time stretch multiplicative factor from the source deck")})},
      {"sourceDeckPlaybackControlNode",
       NodeRows({Row("OriginalBPM", Num(1), kTransient, "The original BPM of the source song"),
                 Row("CurrentBPM", Num(1), kTransient, "The current BPM of the source song"),
                 Row("OutputBPMFactor", Num(1), kBoth, "The factor of current BPM to output, typically project, BPM"),
                 Row("PlaybackSpeed", Num(1), kTransient, "The playback speed of the source song."),
                 Row("PitchSemitoneOffset", Num(0), kTransient, "The key shift value of the source song in semitones"),
                 Row("PitchCentOffset", Num(0), kTransient,
                     "The key shift value of the source song in semitones (for detune)")})},
  };
}

std::vector<FlaggedValueSpec> SampleRows() {
  return {
      Row("SampleId", "-1", kBoth, "The unique identifier for this sample within its sampler"),
      Row("Gain", Num(1), kTransient, "The gain that will be applied to this sample."),
      Row("TriggerChannel", "-1", kTransient,
          "The channel that will contain notes that this sample should be triggered with, or -1 if the sample should "
          "be triggered with notes regardless of channel"),
      Row("LoopStart", Num(-1), kTransient, "The start point in seconds when looping"),
      Row("LoopEnd", Num(-1), kTransient, "The end point in seconds when looping"),
      Row("LoopCrossfade", Num(0), kTransient, "The crossfade amount in seconds when looping"),
      Row("LoopCrossfadeType", Num(0), kTransient,
          "The type of crossfade curve to use when looping, 0.0 = constant power, 1.0 = linear"),
      Row("RoundRobinIndex", "-1", kTransient,
          "The index in the round robin order at which this sample should be played, or -1 if not part of a round "
          "robin group"),
      Row("RoundRobinGroupId", "-1", kTransient,
          "The ID of the round robin group to which this sample belongs, or -1 if not part of a round robin group"),
      Row("ReleaseSampleId", "-1", kTransient,
          "The ID of the release sample round robin group for this sample, or -1 if there is no release sample. If "
          "the owning sampler has round robin enabled, this will be a round robin group ID."),
      Row("ReleaseVelocityDecayTime", Num(-1), kTransient,
          "The time (in seconds) the original sample will have to play before the release sample's velocity will be "
          "reduced to zero"),
      Row("SampleType", "0", kTransient,
          "The type of sample that this data group repesents, specifiying in which cases the sample should be played "
          "i.e. PEDAL_UP, PEDAL_DOWN, RELEASE or ALWAYS"),
      Row("LoadPriority", "0", kBoth,
          "The priority of loading this sample, determining when this sample's audio cache will be loaded in "
          "relation to other samples. A higher number indicates higher relative priority."),
      Row("TempoMap", "", kBoth, "Serialized tempo map. Only populated for an audio track sample."),
      Row("Name", "", kNoUndo, "The name of the sample from metadata"),
      Row("FilePath", "", kNoUndo, "The absolute path to the file this sample will play"),
      Row("FailedToLoad", "0", kBoth, "Indicates whether the sample has failed to load"),
      Row("BeatSync", "0", kNeither, "Whether the sample will warp the playback speed to match a static BPM"),
      Row("SeekPosition", Num(0), kNoUndo,
          "Seek position. Changing this data value will seek any voices that are playing this sample."),
      Row("StartPosition", Num(0), kNeither, "The start position of the sample in seconds"),
      Row("EndPosition", Num(std::numeric_limits<double>::max()), kNeither,
          "The end position of the sample in seconds"),
      Row("SourceFileLength", Num(0), kNoUndo, "The length of the source file in seconds"),
      Row("PitchSemitoneOffset", Num(0), kNeither, "The pitch semitone offset for the sample"),
      Row("PlaybackSpeed", Num(1), kNeither,
          "The playback speed factor for the sample (1.0: normal speed, 0.5: half speed)"),
      Row("Attack", Num(0), kNeither, "The attack applied to the sample in seconds"),
      Row("Decay", Num(0), kNeither, "The decay applied to the sample in seconds"),
      Row("Sustain", Num(1), kNeither, "The sustain applied to the sample. 0.0 is silence, 1.0 is maximum amplitude"),
      Row("Release", Num(0), kNeither,
          "How quickly (in seconds) the volume fades down to 0 after a stop note event is received"),
      Row("AdsrOn", "1", kNoUndo, "Whether a volume ADSR envelope is applied."),
      Row("FadeIn", Num(0.003), kNeither, "The fade-in duration of the clip in seconds"),
      Row("FadeOut", Num(0.003), kNeither, "The fade-out duration of the clip in seconds"),
      Row("Polyphonic", "1", kNeither, "Whether the sample can be played by multiple voices at the same time"),
      Row("Reverse", "0", kNeither, "Whether the sample should be played in reverse or not"),
      Row("IgnoreNoteOff", "0", kNeither,
          "If true note off messages will be ignored by the sample. If false a note off message will stop the "
          "sample."),
      Row("NominalNote", "60", kNeither, "The nominal note number of this sample"),
      Row("NominalAmplitude", Num(1), kNeither,
          "The nominal amplitude of this sample (> 0 and <= 1), or 0 to disable scaling based on velocity"),
      Row("TriggerNoteRange", "0-127", kNeither, "The range of note numbers that will trigger this sample"),
      Row("TriggerVelocityRange", "0-127", kNeither, "The range of velocities that will trigger this sample"),
      Row("Ready", "0", kBoth, "Whether the sample is ready to be played or modified"),
      Row("LastPlayingVoiceId", "-1", kBoth, "Id of the last voice started with this sample"),
      Row("Favorite", "0", kNeither, "Whether or not the cue is favorited"),
      Row("Color", "ff00ffcc", kNoUndo, "The color of the cue"),
      Row("OutputChannelOffset", "0", kBoth, "The output channel offset"),
      Row("MinimumAttack", Num(0), kBoth, "The minimum attack time in seconds"),
      Row("MinimumRelease", Num(0.003), kBoth, "The minimum release time in seconds"),
      Row("Endless", "1", kNeither, "Whether this is an endless cue"),
  };
}

std::vector<ValueTable> MixerTables() {
  return {
      {"channelStrip",
       NodeGroupRows({Row("SelectedFilterPanDropdownIndex", "0", kBoth,
                          "The currently selected index of the dropdown for the filter and pan knob.")})},
      {"trim", NodeRows({Row("Gain", Num(1), kNeither, kGain)})},
      {"gain", NodeRows({Row("Gain", Num(1), kNeither, kGain)})},
      {"pan", NodeRows({Row("Position", Num(0), kTransient, "Pan position from -1 (left) to +1 (right)")})},
      {"level", NodeRows({Row("Gain", Num(1), kNeither, kGain)})},
      {"levelMeter",
       NodeRows({Row("Left", Num(0), kBoth, "The left channel peak-reading value of this level meter"),
                 Row("Right", Num(0), kBoth, "The right channel peak-reading value of this level meter"),
                 Row("Combined", Num(0), kBoth,
                     "The combined peak-reading value of this level meter (maximum of left and right)")})},
      {"autoFader", NodeRows({Row("State", Num(1), kNeither, "Whether or not the auto fader is on"),
                              Row("Retrigger", Num(0), kNeither, "Whether or not the auto fader will retrigger"),
                              Row("FadeTime", Num(0.5), kNeither,
                                  "The duration of a fade, unit is a fraction of single beat at the current BPM"),
                              Row("BeatsValue", Num(1), kNeither, "The duration between fade starts"),
                              Row("Beats", "7", kNeither, "The index of the current beats value"),
                              Row("BPM", Num(60), kNeither, "The BPM of the auto fader")})},
      {"basicLimiter", NodeRows({Row("Attack", Num(1), kNeither, "The attack of the limiter in milliseconds"),
                                 Row("Release", Num(370), kNeither, "The release of the limiter in milliseconds"),
                                 Row("Threshold", Num(1), kNeither, "The threshold of the limiter in amplitude"),
                                 Row("Clip", "1", kNeither, "Apply post limiting clipping"),
                                 Row("Limited", "0", kBoth, "Whether or not the limter is limiting")})},
      {"threeBandEQ", NodeRows(Joined({EqBand("Low", 180, "low shelf filter", "The cutoff frequency"),
                                       EqBand("Mid", 1200, "mid peaking/bell filter", "The frequency"),
                                       EqBand("High", 5000, "high shelf filter", "The cutoff frequency")}))},
      {"isolatorEQ", NodeRows({Row("LowGain", Num(1), kNeither, "EQ low frequency band gain"),
                               Row("MidGain", Num(1), kNeither, "EQ mid frequency band gain"),
                               Row("HighGain", Num(1), kNeither, "EQ high frequency band gain"),
                               Row("LowKill", "0", kNeither, "Whether or not the low frequency band is killed"),
                               Row("MidKill", "0", kNeither, "Whether or not the mid frequency band is killed"),
                               Row("HighKill", "0", kNeither, "Whether or not the high frequency band is killed")})},
      {"biquadFilter", NodeRows({Row("Frequency", Num(300), kNeither, "Filter corner / center frequency"),
                                 Row("Q", Num(0.707), kNeither, "Filter resonance"),
                                 Row("Gain", Num(0), kNeither, "Filter gain in dB (used for peaking and shelf)"),
                                 Row("Type", "6", kNeither, "Filter Type")})},
      {"comboFilter",
       NodeRows({Row("Value", Num(0), kNeither, "Mix between low and high pass filters in combo filter")})},
      {"preEffect",
       NodeRows({Row("EffectOn", "0", kTransient, kEffectOn), Row("EffectMode", "0", kTransient, kEffectMode)})},
      {"postEffect",
       NodeRows({Row("EffectOn", "0", kTransient, kEffectOn), Row("EffectMode", "0", kTransient, kEffectMode),
                 Row("EffectLoaded", "0", kTransient,
                     "Whether and effect is currently loaded to the effect slot this is part of")})},
  };
}

std::vector<ValueTable> RecordingAndMetronomeTables() {
  return {
      {"recorder",
       NodeRows({Row("IsRecording", "0", kBoth, "Whether this is recording or not"),
                 Row("IsFinished", "0", kBoth, "Whether this recording is finished and all file resources released"),
                 Row("Error", "0", kBoth, "Will be set to true if an error occurs while recording"),
                 Row("Notify", "0", kBoth, "Will be set to true if an samples are added to the threaded encoder"),
                 Row("Armed", "0", kBoth, "Whether RecorderNode has memory buffer for recording"),
                 Row("RecordingLengthSamples", Num(0), kBoth, "Length of the recording in samples")})},
      {"audioRecorder",
       NodeGroupRows(
           {Row("RecordingLength", Num(0), kBoth, "Length of the recording in seconds"),
            Row("IsRecording", "0", kBoth, "Whether recording is in progress, which includes writing to disk"),
            Row("Error", "0", kBoth, "Whether there was an that caused recording to fail"),
            Row("FilePath", "", kBoth, "The file path we are recording / have recorded to"),
            Row("FileFormat", "", kBoth, "The file format we are recording / have recorded with"),
            Row("AudioCache", "", kBoth, "Path of the recorded cache. Managed by AudioRecorder"),
            Row("CachedViewDetailLevels", Nums(kDetailLevels), kBoth,
                "View detail levels of that the audio cache is decimated to.")})},
      {"audioInput", NodeGroupRows({})},
      {"metronome", NodeGroupRows({Row("ProjectBeat", "0", kBoth, "The scene/arrangement beat count.")})},
      {"sampleMetronome", NodeRows({Row("Beat", "0", kBoth, "The sample beat count.")})},
      {"oscillator",
       NodeRows({Row("Frequency", Num(440), kNeither, "The frequency of the oscillation in Hz"),
                 Row("Mute", "0", kNeither, "Whether or not the node is muted"),
                 Row("FakeSilence", "0", kBoth, "Forces marking the output as silent, even if it's not")})},
  };
}

std::vector<FlaggedValueSpec> TrackChannelRows(std::vector<FlaggedValueSpec> own) {
  return NodeGroupRows(Joined(
      {{Row("Name", "", kTransient, "Name of this track channel"),
        Row("AudioCache", "", kBoth, "The unique identifier for the audio cache"),
        Row("AudioCacheBpm", Num(0), kBoth,
            "The BPM of the audio in the audio cache - will disagree with the project BPM if the cache is out of date"),
        Row("WaveformViewDetail", Num(57), kBoth,
            "The zoom level for the waveform derived from the audio cache (pixels per second)"),
        Row("WaveformViewDetailLevels", Nums(kDetailLevels), kBoth,
            "A fixed set of numbers that defines the detail levels of the waveform view (normalised to 120BPM). This "
            "data value should never be changed at runtime."),
        Row("AutomatableParameters", "", kBoth, "The list of automatable track parameters in this channel in ids"),
        Row("SelectedAutomatableParameterId", "-1", kBoth,
            "Currently selected automatable parameter for the track channel")},
       own}));
}

std::string Texts(const std::vector<std::string>& texts) {
  return data::ValueTraits<std::vector<std::string>>::ToString(texts);
}

std::vector<FlaggedValueSpec> DeckChannelRows() {
  return NodeGroupRows({
      Row("Name", "", kTransient, "Name of this deck channel"),
      Row("Renamed", "0", kTransient, "Whether the deck had been renamed"),
      Row("Type", "", kTransient, "Type of this deck channel, Drums/Sample/Instrument/Plugin."),
      Row("Parameters", "", kBoth, "The list of automatable deck parameters in this channel in ids"),
      Row("PadParameters", "", kBoth, "The list of automatable pad parameters in this channel in ids"),
      Row("SelectedAutomationParameter", "channelStrip.level.Gain", kBoth,
          "The endpoint of the selected automated deck parameter"),
      Row("PadAutomationViewIndex", "-1", kBoth, "The index of the pad whose automation is currently shown."),
      Row("SelectedPadAutomationParameters", Texts(std::vector<std::string>(16)), kBoth,
          "The endpoints of the selected automated pad parameters"),
      Row("Height", Num(1.7976931348623157e308), kBoth,
          "Height of resizable deck channels (with piano roll sequence) in the view when expanded"),
      Row("StepsPerQuarterNote", "4", kBoth, "The number of steps displayed per quarter note for the deck"),
      Row("Armed", "0", kBoth,
          "Whether the deck is armed for input or not. Currently based on selection and must not set manually."),
      Row("GrooveAmount", Num(0), kTransient,
          "The amount of the groove to apply to sequences in this deck, from 0.0 to 1.0"),
      Row("AvailableGrooveTemplates", Texts({"16", "8"}), kBoth,
          "The current available groove templates that can be applied to a deck."),
      Row("SelectedGrooveTemplate", "16", kTransient, "The active groove template."),
      Row("ViewOrder", "0", kBoth, "The view order of this deck relative to other decks."),
      Row("BarModeEnabled", "0", kBoth, "Whether or not to use the bar mode view for automation parameters."),
      Row("DeckSourcePropertiesChanged", "0", kBoth, "Whether any of current deck source properties has changed."),
      Row("WaveformViewDetailLevels", Nums({197.5}), kBoth,
          "A fixed set of numbers that defines the detail levels of the waveform view (normalised to 120BPM). This "
          "data value should never be changed at runtime."),
  });
}

std::vector<FlaggedValueSpec> InstrumentDeckRows() {
  const char* const path =
      "The instrument file path of the currently loaded instrument. Use SetInstrument() to load an instrument, "
      "rather than modifying this directly.";
  return NodeGroupRows({
      Row("Empty", "1", kTransient, "Whether the deck is empty"),
      Row("MissingContent", "0", kBoth, "Whether content is missing from the instrument deck"),
      Row("PendingInstrumentFilePath", "", kBoth,
          "The instrument file path to load from. Will be set in the process of loading of an instrument and empty at "
          "all other times. Use SetInstrument() to load an instrument, rather than modifying this directly."),
      Row("InstrumentFilePath", "", kTransient, path),
      Row("FailedToLoad", "0", kTransient, "Whether the instrument failed to load on its most recent attempt."),
      Row("InstrumentName", "", kTransient, "The name of the instrument"),
      Row("BackgroundImageFilePath", "", kTransient, "The absolute path to the background image file"),
      Row("ForegroundImageFilePath", "", kTransient, "The absolute path to the foreground image file"),
      Row("Attack", Num(0), kTransient, "The attack applied to each sample in seconds"),
      Row("Release", Num(0), kTransient,
          "How quickly (in seconds) the volume fades down to 0 after a stop note event is received"),
      Row("MinimumAttack", Num(0), kBoth, "The minimum attack time in seconds"),
      Row("MinimumRelease", Num(0.003), kBoth, "The minimum release time in seconds"),
      Row("PadPressed", "", kBoth, "A vector indicating whether the pad at the i'th index is pressed"),
      Row("PitchSemitoneOffset", Num(0), kTransient, "The pitch shift value in semitones (for detune)"),
      Row("PlayInKey", "1", kTransient, "Indicates whether the instrument should play all notes in a key/scale."),
      Row("AutoChordEnabled", "0", kTransient, "Whether the instrument is in Auto Chord mode."),
      Row("AutoChordType", "1", kTransient, "The type of the chord used for Auto Chords on this deck."),
      Row("AutoChordTiming", Num(0), kTransient, "The amount of spacing between notes in the chord."),
      Row("AutoChordVelocity", Num(0), kTransient,
          "The velocity difference between the root note and last chord note."),
      Row("GainCompensation", Num(-10), kTransient, "The gain (in dB) applied to instrument samples"),
      Row("ContainsReleaseSamples", "0", kTransient,
          "Whether the instrument deck contains release samples, which may impose certain restrictions on controls "
          "(e.g. mono mode disabled, release knob disabled)"),
      Row("ApplySampleEnvelopesOnLoad", "0", kTransient,
          "Whether we should apply the sample specific envelopes on instrument load or just apply the envelope from "
          "this Instrument Deck"),
  });
}

// The sixteen colours of new audio decks as their bytes over 255, opaque.
std::string PaletteText() {
  const int bytes[16][3] = {{248, 130, 26}, {15, 136, 202}, {220, 29, 73},  {141, 198, 63},
                            {219, 78, 39},  {23, 59, 162},  {43, 182, 115}, {192, 38, 38},
                            {250, 195, 19}, {78, 182, 72},  {22, 48, 139},  {31, 173, 38},
                            {206, 53, 158}, {29, 190, 189}, {0, 104, 56},   {71, 75, 160}};
  std::vector<Color> colors;
  for (const auto& rgb : bytes) colors.push_back({rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0});
  return data::ValueTraits<std::vector<Color>>::ToString(colors);
}

std::vector<ValueTable> ChannelAndDeckTables() {
  return {
      {"audioTrackChannel",
       TrackChannelRows(
           {Row("ActiveAudioRecorderId", "-1", kBoth, "Id of audio recorder currently recording into the track"),
            Row("RecordingAudioDeckId", "-1", kBoth, "Id of audio deck that is currently being recording into"),
            Row("RecordEnabled", "0", kBoth,
                "Whether a recording will start in track when arrangement recording begins")})},
      {"masterChannel", TrackChannelRows({})},
      {"sceneTrackChannel", TrackChannelRows({})},
      {"audioGraph",
       NodeGroupRows({Row("GraphDiagram", "", kBoth,
                          "A description of the audio graph in json format. This is only populated after the "
                          "`GenerateGraphDiagram` command is executed"),
                      Row("AudioProcessingLatency", "0", kBoth,
                          "The processing latency in samples introduced in the Engine due to internal Node "
                          "latencies."),
                      Row("EngineIdle", "0", kBoth, "Whether or not the engine is idle."),
                      Row("AudioCaptureOffset", "0", kBoth,
                          "The final audio capture offset in samples derived from the AudioRoundTripLatency and "
                          "UserAudioCaptureOffset.")})},
      {"deckChannel", DeckChannelRows()},
      {"drumsDeck",
       NodeGroupRows(
           {Row("Empty", "1", kTransient, "Whether the deck is empty"),
            Row("MissingContent", "0", kBoth, "Whether content is missing from the drums deck"),
            Row("Name", "", kTransient, "The drums deck (kit) content name"),
            Row("ViewDetail", Num(912), kBoth,
                "The level of detail in the waveform for this deck (pixels per second)"),
            Row("StepsPerQuarterNote", data::ValueTraits<std::vector<std::int32_t>>::ToString(std::vector<std::int32_t>(16, 4)),
                kBoth, "The number of steps displayed per quarter note for each pad"),
            Row("ShowGridControls", "0", kBoth, "Enables the pad grid controls in the view"),
            Row("KeyboardModePadIndex", "-1", kBoth,
                "The index of the pad being used for keyboard mode, or -1 if keyboard mode is not active"),
            Row("PadPressed", "", kBoth, "A vector indicating whether the pad at the i'th index is pressed"),
            Row("SelectedCueIndices", "", kBoth,
                "The selected cue indices in chronological order. There are no duplicates"),
            Row("SelectedSequenceGenreName", "None", kBoth,
                "The name of the currently selected genre to be used when populating a sequence for this drums deck"),
            Row("PlayInKey", "1", kNeither, "Indicates whether the Drums Deck should play all notes in a key/scale.")})},
      {"drumsPlaybackControlNode", NodeRows({})},
      {"drumsPlaybackControlNodeCue",
       {Row("PlaybackSpeed", Num(1), kTransient,
            "The playback speed factor for the sample (1.0: normal speed, 0.5: half speed)"),
        Row("PitchSemitoneOffset", Num(0), kTransient, "The key shift value of the given cue in semitones")}},
      {"instrumentDeck", InstrumentDeckRows()},
      {"pluginDeck",
       NodeGroupRows({Row("AutoChordEnabled", "0", kNeither, "Indicates whether the Auto Chord is enabled for this deck."),
                      Row("AutoChordType", "1", kNeither, "The type of the chord used for Auto Chords on this deck."),
                      Row("AutoChordTiming", Num(0), kNeither, "The amount of spacing between notes in the chord."),
                      Row("AutoChordVelocity", Num(0), kNeither,
                          "The velocity difference between the root note and last chord note."),
                      Row("PlayInKey", "1", kNeither, "Indicates whether the Plugin should play all notes in a key/scale."),
                      Row("PadPressed", "", kBoth, "A vector indicating whether the pad at the i'th index is pressed")})},
      {"plugin", NodeRows({})},
      {"pluginInstance",
       {Row("InstanceAvailable", "0", kBoth, "Whether or not the associated audio plugin instance has been created"),
        Row("FailedToLoad", "0", kBoth,
            "Whether the plugin failed to load. Will never be true if InstanceAvailable is true."),
        Row("Name", "", kBoth, "The name of the plugin"), Row("Path", "", kBoth, "The path to the plugin"),
        Row("State", "", kBoth, "The last captured state of the plugin"),
        Row("CurrentPresetName", "", kBoth, "The current preset program (if any) of the plugin"),
        Row("WindowEnabled", "0", kBoth, "Indicates if the plugin window is enabled (but could be hidden)"),
        Row("WindowPositionX", "15", kBoth, "The X position of the plugin window when it was last captured"),
        Row("WindowPositionY", "50", kBoth, "The Y position of the plugin window when it was last captured"),
        Row("Latency", "0", kBoth, "The amount of samples before the output signal is impacted by an input sample")}},
      {"pluginParameters", {Row("NumberOfParameters", "0", kBoth, "Expected number of parameters in the list.")}},
      {"pluginParameter",
       {Row("Index", "-1", kBoth, "The index of this parameter in its parent plug-in's parameter list."),
        Row("Value", Num(0), kTransient, "Value of this parameter."),
        Row("Name", "", kBoth, "Display name of this parameter.")}},
      {"preview", NodeGroupRows({})},
      {"previewGain", NodeRows({Row("Gain", Num(1), kBoth, kGain)})},
      {"muteSolo", NodeRows({Row("Muted", "0", kNeither, "Whether or not the channel is muted"),
                             Row("Soloed", "0", kNeither, "Whether or not the channel is soloed"),
                             Row("SoloedOut", "0", kNeither,
                                 "Whether or not the channel is soloed out because other channels were soloed")})},
      {"effectSwitch",
       NodeRows({Row("EffectOn", "0", kNeither, "Whether the effect switch routes the effect to the output or not")})},
      {"audioDeckOutputConnections", {}},
      {"audioDeckColorCollection",
       {Row("CurrentColorIndex", "0", kBoth, "The index of the next available color from the color palete"),
        Row("Colors", PaletteText(), kBoth, "The list of colors we can assign to audio decks")}},
  };
}

class AudioNodeValuesTest : public testing::AudioNodeFixture {};

TEST_F(AudioNodeValuesTest, EveryGroupDeclaresItsValueTableInOrder) {
  std::vector<ValueTable> tables;
  for (auto part :
       {NodeTables(), SamplerTables(), MixerTables(), RecordingAndMetronomeTables(), ChannelAndDeckTables()}) {
    tables.insert(tables.end(), part.begin(), part.end());
  }
  tables.push_back({"sample", SampleRows()});
  for (const ValueTable& table : tables) {
    SCOPED_TRACE(table.key);
    const auto group = Make(table.key);
    ASSERT_NE(group, nullptr);
    testing::ExpectValues(*group, table.rows);
  }
}

TEST_F(AudioNodeValuesTest, SampleKeepsFileBeingMovedOutOfItsValues) {
  const auto sample = MakeAs<audio::model::Sample>("sample");
  ASSERT_EQ(sample->GetValues().size(), 46u);
  EXPECT_EQ(sample->GetValue("FileBeingMoved"), nullptr);
  EXPECT_EQ(sample->FindByEndpoint("FileBeingMoved"), nullptr);
  EXPECT_FALSE(sample->FileBeingMoved().Get());
  EXPECT_TRUE(sample->FileBeingMoved().IsExcludedFromUndo());
  EXPECT_STREQ(sample->FileBeingMoved().GetDescription(), "Whether the source file is being moved or not");
}

}  // namespace
}  // namespace velmor::tidewheel::model
