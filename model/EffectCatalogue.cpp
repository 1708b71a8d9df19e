#include "model/EffectCatalogue.h"

#include <array>
#include <optional>
#include <span>

namespace velmor::tidewheel::model {
namespace {

struct Category {
  std::string_view name;
  std::span<const std::string_view> presets;
  std::int32_t mode;  // of every preset of the category unless the preset says otherwise
};

constexpr std::array<std::string_view, 5> kReverb{"Amphitheatre Reverb", "Delayed Reverb", "Dry Reverb",
                                                  "Light Tail Reverb", "Drums Reverb"};
constexpr std::array<std::string_view, 4> kEcho{"Beam Me Up Echo", "Computer Room Echo", "Dub Echo", "Echo"};
constexpr std::array<std::string_view, 2> kDelay{"Delay Double Up", "Delay"};
constexpr std::array<std::string_view, 1> kBraker{"Braker"};
constexpr std::array<std::string_view, 3> kFlanger{"Little Bird Flanger", "Flex Flanger", "Flanger"};
constexpr std::array<std::string_view, 1> kPhaser{"Phlex Phaser"};
constexpr std::array<std::string_view, 3> kCrusher{"Decimate Crusher", "Light Sizzle Crusher", "Lo-Fi Crush"};
constexpr std::array<std::string_view, 1> kAutofader{"Studda Fader"};
constexpr std::array<std::string_view, 2> kSidechain{"Soft Sidechain", "Hard Sidechain"};
constexpr std::array<std::string_view, 7> kEq{"HPF",       "LPF",      "Modulated HPF",    "Modulated LPF",
                                              "Stereo Pan", "Wavey LPF", "Wub Modulated LPF"};
constexpr std::array<std::string_view, 6> kMastering{"Loudener EQ",         "Brightener EQ",     "Tone Balance EQ",
                                                     "Parallel Compressor", "Master Compressor", "Limiter"};
constexpr std::array<std::string_view, 4> kCompressor{"Soft Compressor", "Hard Compressor", "Parallel Compressor",
                                                      "Master Compressor"};
constexpr std::array<std::string_view, 3> kLimiter{"Limiter Cruncher", "Limiter Squeezer", "Limiter"};

constexpr std::array<Category, 14> kCategories{{
    {"None", {}, 0},
    {"Reverb", kReverb, 2},
    {"Echo", kEcho, 2},
    {"Delay", kDelay, 0},
    {"Braker", kBraker, 0},
    {"Flanger", kFlanger, 0},
    {"Phaser", kPhaser, 0},
    {"Crusher", kCrusher, 0},
    {"Autofader", kAutofader, 0},
    {"Sidechain", kSidechain, 0},
    {"EQ", kEq, 0},
    {"Mastering", kMastering, 0},
    {"Compressor", kCompressor, 0},
    {"Limiter", kLimiter, 0},
}};

constexpr std::string_view kNone = "None";
constexpr std::string_view kPrefix = ":/effects/";
constexpr std::string_view kSuffix = ".velmor-effect";

std::string PathOf(std::string_view preset) {
  std::string path;
  path.reserve(kPrefix.size() + preset.size() + kSuffix.size());
  return path.append(kPrefix).append(preset).append(kSuffix);
}

struct Entry {
  std::int32_t number;
  std::string path;
  std::int32_t mode;
};

// The first entry in numbering order that the predicate accepts.
template <typename Predicate>
std::optional<Entry> FindEntry(Predicate accepts) {
  std::int32_t number = 0;
  for (const Category& category : kCategories) {
    for (const std::string_view preset : category.presets) {
      Entry entry{++number, PathOf(preset), preset == "Stereo Pan" ? 1 : category.mode};
      if (accepts(entry)) return entry;
    }
  }
  return std::nullopt;
}

std::optional<Entry> EntryOfPath(std::string_view path) {
  return FindEntry([path](const Entry& entry) { return entry.path == path; });
}

}  // namespace

std::int32_t EffectCatalogueIndexOf(std::string_view path) {
  if (path == kNone) return 0;
  const auto entry = EntryOfPath(path);
  return entry ? entry->number : -1;
}

std::string EffectCatalogueAt(std::int32_t number) {
  if (number == 0) return std::string(kNone);
  const auto entry = FindEntry([number](const Entry& each) { return each.number == number; });
  return entry ? entry->path : std::string();
}

std::int32_t EffectCatalogueModeOf(std::string_view path) {
  const auto entry = EntryOfPath(path);
  return entry ? entry->mode : 0;
}

}  // namespace velmor::tidewheel::model
