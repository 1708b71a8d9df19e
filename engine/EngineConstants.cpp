#include "engine/EngineConstants.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace velmor::tidewheel::engine {
namespace {

using ProductIds = std::initializer_list<std::uint16_t>;

std::unordered_set<std::uint32_t> DeviceKeys(std::initializer_list<std::pair<std::uint16_t, ProductIds>> vendors) {
  std::unordered_set<std::uint32_t> keys;
  for (const auto& [vendor, products] : vendors) {
    for (const std::uint16_t product : products) keys.insert(std::uint32_t{vendor} << 16 | product);
  }
  return keys;
}

// Text after the last "." of the name, dot included; empty when there is none.
std::string_view Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

const std::unordered_set<std::uint32_t> BLOCKED_MIDI_DEVICE_IDS = DeviceKeys({
    {0x0582, {0x017C, 0x01CF, 0x01FE, 0x020A, 0x022D}},
    {0x06F8, {0xB11C, 0xB127, 0xB128, 0xB12B, 0xB12E}},
    {0x08E4, {0x0158, 0x015C, 0x0161, 0x0163, 0x016F, 0x0188, 0x01A0}},
    {0x0944, {0x0301}},
    {0x09E8, {0x002B, 0x002C}},
    {0x0A4A, {0xFFD2, 0xFFDB}},
    {0x1235, {0x0015, 0x0018}},
    {0x13E5, {0x0801}},
    {0x154E, {0x500C, 0x5019, 0x5021}},
    {0x15E4, {0x002A, 0x002C, 0x0034, 0x0037, 0x0039, 0x003C, 0x003D, 0x003E, 0x0040, 0x0042, 0x0043, 0x0047,
              0x004C, 0x004E, 0x0055, 0x0056, 0x0058, 0x0071, 0x0075, 0x0076, 0x0077, 0x0079, 0x1037, 0x1039,
              0x103F, 0x3037, 0x8001, 0x8003, 0x8004, 0x8006, 0x8007, 0x8008, 0x800A, 0x800D, 0x800E, 0x800F,
              0x8010, 0x9008, 0xA00C, 0xA011, 0xA012, 0xB008, 0xB010, 0xC008, 0xC00B}},
    {0x1AA1, {0x0110, 0x0121, 0x0220, 0x0231, 0x0240}},
    {0x1CC5, {0x0004, 0x0009, 0x0011, 0x0017, 0x0018, 0x0019, 0x001B, 0x001C, 0x0020, 0x0021, 0x0022, 0x0023}},
    {0x200C, {0x102F}},
    {0x22F0, {0x0009, 0x000F}},
    {0x23C7, {0x0467, 0x0468}},
    {0x2551, {0x0500, 0x0501, 0x0502, 0x0504}},
    {0x26AD, {0x629C, 0x6DF4, 0x6EB1, 0x726F, 0x7270, 0x7F08, 0x7F2A, 0x8EB6, 0x94F0, 0x970C, 0xA305}},
    {0x2B73, {0x000A, 0x001F, 0x002C, 0x002D, 0x002F, 0x0034, 0x0035, 0x0037, 0x0038, 0x0039, 0x003B, 0x003C,
              0x003D, 0x0040, 0x0045}},
});

const std::unordered_set<std::string> BLOCKED_MIDI_DEVICE_NAMES = {
    "Rane Sixty-One", "Rane Sixty-Two", "Rane Sixty-Four", "Rane SIXTY-EIGHT"};

bool IsBlockedMidiDevice(std::int32_t vendorId, std::int32_t productId, const std::string& name) {
  if (vendorId < 1 || productId < 1) return BLOCKED_MIDI_DEVICE_NAMES.contains(name);
  const auto key = static_cast<std::uint32_t>(vendorId) << 16 | (static_cast<std::uint32_t>(productId) & 0xFFFF);
  return vendorId <= 0xFFFF && productId <= 0xFFFF && BLOCKED_MIDI_DEVICE_IDS.contains(key);
}

const std::map<std::string, std::string> DRUM_PATTERN_GENRES = {
    {"dancehall_or_reggaeton", "Dancehall/Reggaeton"},
    {"drill", "Drill"},
    {"drum_and_bass", "Drum & Bass"},
    {"dubstep", "Dubstep"},
    {"edm", "EDM"},
    {"hip_hop_or_rap", "Hip Hop/Rap"},
    {"house_or_techno", "House/Techno"},
    {"indie_or_rock", "Indie/Rock"},
    {"r_and_b", "R&B"},
    {"trap", "Trap"},
    {"user", "User"},
};

const std::array<std::string_view, 2> DJ_PROGRAM_MUTEX_NAMES = {
    "{AA4D079D-723D-4BD2-98EE-AEAF3EC6063E}",
    "{802B7984-3CE8-42FE-A8C8-D6FC02F86A0B}",
};

const std::regex SAMPLE_NAME_PATTERN(
    "([A-G])([#b]?) ?([0-9]+)([^PpDdUuRel]*(PD|PU|Rel))?([^0-9Vv]*[Vv]([0-9]+))?([^0-9Rr]*([Rr]([0-9]+)))?");

const std::unordered_map<std::string, std::int32_t> NOTE_NAME_SEMITONES = {
    {"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}, {"", 0}, {"#", 1}, {"b", -1}};

std::mt19937 RANDOM_NUMBER_GENERATOR{std::random_device{}()};

const double PI = 4.0 * std::atan(1.0);

bool IsPatternFileName(std::string_view fileName) {
  if (Extension(fileName) != PATTERN_FILE_EXTENSION) return false;
  return Extension(fileName.substr(0, fileName.size() - PATTERN_FILE_EXTENSION.size())) ==
         PATTERN_FILE_INNER_EXTENSION;
}

}  // namespace velmor::tidewheel::engine
