#include "velmor/format/schema/EnumFormats.h"

#include "model/AssetAttribute.h"
#include "model/AutoSetMode.h"
#include "model/BeatFraction.h"
#include "model/CurveSequence.h"
#include "model/KeyFrame.h"
#include "model/KeyNotation.h"
#include "model/Mixer.h"
#include "model/OnboardingSequenceState.h"
#include "model/ProjectEnums.h"
#include "model/TrackType.h"
#include "velmor/audio/Chord.h"
#include "velmor/audio/Key.h"
#include "velmor/audio/Note.h"
#include "velmor/audio/PitchShiftingMethod.h"
#include "velmor/audio/Scale.h"
#include "velmor/format/EnumFormat.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
namespace theory = musical_theory;
using model::CollapsedState;
using Attribute = library::AssetAttribute;

EnumNames<theory::Note> NoteNames() {
  EnumNames<theory::Note> names;
  constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int note = 0; note < 12; ++note) names.emplace(static_cast<theory::Note>(note), kNames[note]);
  return names;
}

// Minor keys 0 to 11, then their relative majors 12 to 23.
EnumNames<theory::Key> KeyNames() {
  EnumNames<theory::Key> names;
  constexpr const char* kNames[] = {"Abm", "Ebm", "Bbm", "Fm", "Cm", "Gm", "Dm", "Am", "Em", "Bm", "F#m", "C#m",
                                    "B",   "F#",  "C#",  "Ab", "Eb", "Bb", "F",  "C",  "G",  "D",  "A",   "E"};
  for (int key = 0; key < 24; ++key) names.emplace(static_cast<theory::Key>(key), kNames[key]);
  names.emplace(theory::INVALID_KEY, "-");
  return names;
}

EnumNames<model::BeatFraction> BeatFractionNames() {
  EnumNames<model::BeatFraction> names;
  constexpr const char* kNames[] = {"1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "64"};
  for (int fraction = 0; fraction < 11; ++fraction) {
    names.emplace(static_cast<model::BeatFraction>(fraction), kNames[fraction]);
  }
  return names;
}

EnumNames<Attribute> AssetAttributeNames() {
  return {{Attribute::IS_MISSING, "is_missing"},
          {Attribute::TYPE, "type"},
          {Attribute::COLOR, "color"},
          {Attribute::LIST_ORDER, "list_order"},
          {Attribute::NAME, "name"},
          {Attribute::ARTIST, "artist"},
          {Attribute::BPM, "bpm"},
          {Attribute::KEY, "key"},
          {Attribute::ALBUM, "album"},
          {Attribute::COMMENTS, "comments"},
          {Attribute::LABEL, "label"},
          {Attribute::GENRE, "genre"},
          {Attribute::COMPOSER, "composer"},
          {Attribute::TIME_ADDED, "time_added"},
          {Attribute::FILE_BIT_RATE, "file_bit_rate"},
          {Attribute::FILE_NAME, "file_name"},
          {Attribute::GROUPING, "grouping"},
          {Attribute::LENGTH_MILLI, "length_milli"},
          {Attribute::FILE_DIRECTORY, "file_directory"},
          {Attribute::REMIXER, "remixer"},
          {Attribute::FILE_SAMPLE_RATE, "file_sample_rate"},
          {Attribute::FILE_SIZE, "file_size"},
          {Attribute::TRACK_NUMBER, "track_number"},
          {Attribute::YEAR, "year"},
          {Attribute::VIDEO_FILE_NAME, "video_file_name"}};
}

}  // namespace

void RegisterEnumFormats(data::DataTypeRegistry& registry) {
  // A deck sampler's glide mode is a plain integer value.
  RegisterEnumFormat<int>(registry, "glide_mode", {{0, "trigger"}, {1, "sustain"}});
  RegisterEnumFormat(registry, "note_name", NoteNames());
  RegisterEnumFormat<theory::Scale::Type>(registry, "scale_type",
                                          {{theory::Scale::Type::IONIAN, "major"},
                                           {theory::Scale::Type::AEOLIAN, "minor"},
                                           {theory::Scale::Type::CHROMATIC, "chromatic"}});
  RegisterEnumFormat(registry, "key", KeyNames());
  RegisterEnumFormat<theory::KeyNotation>(registry, "key_notation",
                                          {{theory::KeyNotation::OPEN, "open"},
                                           {theory::KeyNotation::CAMELOT, "camelot"},
                                           {theory::KeyNotation::CLASSICAL, "classical"}});
  RegisterEnumFormat<model::AutoSetMode>(registry, "auto_set_mode",
                                         {{model::AutoSetMode::FIND_SAMPLES, "samples"},
                                          {model::AutoSetMode::RANDOM, "random"},
                                          {model::AutoSetMode::VELMOR_DJ, "velmor_dj"},
                                          {model::AutoSetMode::SLICER, "slicer"},
                                          {model::AutoSetMode::ENDLESS_SLICER, "endless_slicer"}});
  RegisterEnumFormat<theory::Chord::Type>(registry, "chord_type",
                                          {{theory::Chord::Type::FIFTHS, "fifth"},
                                           {theory::Chord::Type::TRIADS, "triad"},
                                           {theory::Chord::Type::SEVENTHS, "seventh"},
                                           {theory::Chord::Type::NINTHS, "ninth"},
                                           {theory::Chord::Type::ELEVENTHS, "eleventh"},
                                           {theory::Chord::Type::THIRTEENTHS, "thirteenth"},
                                           {theory::Chord::Type::SIXTHS, "sixth"}});
  RegisterEnumFormat(registry, "beat_fraction", BeatFractionNames());
  RegisterEnumFormat<model::KeyFrame::InterpolationMethod>(registry, "interpolation_method",
                                                           {{model::KeyFrame::InterpolationMethod::Step, "stepped"},
                                                            {model::KeyFrame::InterpolationMethod::Linear, "linear"},
                                                            {model::KeyFrame::InterpolationMethod::Curved,
                                                             "exponential"}});
  RegisterEnumFormat<model::CurveSequence::CurveType>(
      registry, "curve_type",
      {{model::CurveSequence::CurveType::Parameter, "parameter"},
       {model::CurveSequence::CurveType::PitchBend, "pitch_bend"},
       {model::CurveSequence::CurveType::ControlChange, "control_change"}});
  RegisterEnumFormat<model::TrackType>(
      registry, "track_type",
      {{model::TrackType::SCENE, "scene"}, {model::TrackType::AUDIO, "audio"}, {model::TrackType::MASTER, "master"}});
  RegisterEnumFormat<model::PlayControlArea>(registry, "active_play_control_area",
                                             {{model::PlayControlArea::SCENE_PLAYER, "scene_player"},
                                              {model::PlayControlArea::ARRANGEMENT, "arrangement"}});
  RegisterEnumFormat<model::Mixer::FocusArea>(registry, "active_mixer_focus_area",
                                              {{model::Mixer::FocusArea::SCENE_DECKS, "scene_decks"},
                                               {model::Mixer::FocusArea::DECK_PADS, "deck_pads"},
                                               {model::Mixer::FocusArea::TRACKS, "tracks"}});
  RegisterEnumFormat<CollapsedState>(
      registry, "vertical_collapsed_state",
      {{CollapsedState::NONE, "none"}, {CollapsedState::BOTTOM, "bottom"}, {CollapsedState::TOP, "top"}});
  RegisterEnumFormat<CollapsedState>(
      registry, "horizontal_collapsed_state",
      {{CollapsedState::NONE, "none"}, {CollapsedState::LEFT, "left"}, {CollapsedState::RIGHT, "right"}});
  RegisterEnumFormat(registry, "asset_attribute", AssetAttributeNames());
  RegisterEnumFormat<model::OnboardingSequenceState>(registry, "onboarding_sequence_state",
                                                     {{model::OnboardingSequenceState::STANDBY, "standby"},
                                                      {model::OnboardingSequenceState::ACTIVATED, "activated"},
                                                      {model::OnboardingSequenceState::COMPLETED, "completed"}});
  RegisterEnumFormat<audio::PitchShiftingMethod>(
      registry, "pitch_shifting_method",
      {{audio::PitchShiftingMethod::SIS, "sis"},
       {audio::PitchShiftingMethod::RESAMPLER, "resampler"},
       {audio::PitchShiftingMethod::RESAMPLER_WITH_KEY_PRECEDENCE, "resampler_with_key_precedence"},
       {audio::PitchShiftingMethod::KEYLOCK, "keylock"}});
  RegisterEnumFormat<model::SceneTrackSelectionChannel>(
      registry, "scene_track_selection_channel",
      {{model::SceneTrackSelectionChannel::DECK_CHANNEL, "deck_channel"},
       {model::SceneTrackSelectionChannel::TRACK_CHANNEL, "track_channel"}});
}

}  // namespace velmor::format
