#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/ModelConstants.h"

namespace velmor::tidewheel::engine {

// Fixed texts and tables of the engine's components. Built while the program loads, each after
// the constants it is made of, and never changed afterwards, so any thread reads them without
// a lock. The random number generator is the one exception: it advances with each draw and
// belongs to the main thread.

// Export types: the audio export accepts exactly the first three.
inline constexpr std::string_view MASTER_EXPORT_TYPE = "master";
inline constexpr std::string_view STEMS_EXPORT_TYPE = "stems";
inline constexpr std::string_view DRUM_PAD_STEMS_EXPORT_TYPE = "drums pad stems";
// The stem name of the scene track channel.
inline constexpr std::string_view SCENE_TRACK_STEM_NAME = "Scene Track";

// The audio device type whose driver is one device for input and output at once: choosing it
// for one direction chooses it for both.
inline constexpr std::string_view DUPLEX_DRIVER_DEVICE_TYPE = "JACK";

// The device of the secondary output, which lets other programs record ours: the first
// playback device of ALSA's loopback card (snd-aloop) as the device layer names it. Other
// programs record it from the loopback card's capture side.
inline constexpr std::string_view SECONDARY_AUDIO_OUTPUT_DEVICE_ID = "Loopback, Loopback PCM; Front output / input [ALSA]";

// MIDI devices the program leaves alone (other programs drive them): by USB vendor identifier
// shifted left by 16 or-ed with the product identifier, and, for devices that report no
// identifiers, by exact name.
extern const std::unordered_set<std::uint32_t> BLOCKED_MIDI_DEVICE_IDS;
extern const std::unordered_set<std::string> BLOCKED_MIDI_DEVICE_NAMES;

// Whether a MIDI device is blocked: by its identifiers, or by its name when either identifier
// is below 1 (the device reports none).
bool IsBlockedMidiDevice(std::int32_t vendorId, std::int32_t productId, const std::string& name);

// Drum pattern genre key to the genre name the library stores. "random_beat" is deliberately
// absent: it asks for any genre.
extern const std::map<std::string, std::string> DRUM_PATTERN_GENRES;

// Groove template name to its points; the model's table.
using model::GROOVE_TEMPLATES;

// The lock files the DJ programs hold while they run, one name each, tried in this order.
extern const std::array<std::string_view, 2> DJ_PROGRAM_MUTEX_NAMES;

// Finds note, accidental, octave, articulation, velocity layer and alternate take in a sample
// file name: groups 1, 2, 3, 5, 7 and 10.
extern const std::regex SAMPLE_NAME_PATTERN;
// Semitones of a note letter or accidental: "C" 0 … "B" 11, "" 0, "#" 1, "b" -1.
extern const std::unordered_map<std::string, std::int32_t> NOTE_NAME_SEMITONES;

// Seeded once from the system's random device. Main thread.
extern std::mt19937 RANDOM_NUMBER_GENERATOR;

extern const double PI;

// The configuration of the scrubbing node's base node.
inline constexpr std::array<std::int32_t, 4> SCRUBBING_NODE_CONFIGURATION = {0, 2, 0, 0};

// Joined to the settings folder with "/".
inline constexpr std::string_view SETTINGS_FILE_NAME = "settings.json";

// Pattern files are named "<name>.velmor.mid".
inline constexpr std::string_view PATTERN_FILE_EXTENSION = ".mid";
inline constexpr std::string_view PATTERN_FILE_INNER_EXTENSION = ".velmor";
// Whether the file name is a pattern file's: extensions compared exactly, case included.
bool IsPatternFileName(std::string_view fileName);

}  // namespace velmor::tidewheel::engine
