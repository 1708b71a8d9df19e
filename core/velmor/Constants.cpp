#include "velmor/Constants.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace velmor {
namespace {

using AttributeEntries = std::vector<std::pair<const char*, std::int32_t>>;

// The attributes both sets have.
const AttributeEntries& SharedAttributes() {
  static const AttributeEntries entries = {
      {"album", 13},    {"artist", 7}, {"bpm", 19},   {"comments", 9}, {"composer", 14},     {"genre", 16},
      {"grouping", 10}, {"key", 17},   {"label", 18}, {"remixer", 11}, {"track_number", 25}, {"year", 15},
  };
  return entries;
}

AttributeMap MakeAttributeMap(const AttributeEntries& own) {
  AttributeMap map;
  for (const AttributeEntries* entries : {&SharedAttributes(), &own}) {
    for (const auto& [key, number] : *entries) {
      map.numberByKey.emplace(key, number);
      map.keyByNumber.emplace(number, key);
    }
  }
  return map;
}

}  // namespace

const AttributeMap DECK_AND_INSTRUMENT_ATTRIBUTES = MakeAttributeMap({{"part_of_set", 24}});

const AttributeMap CONTENT_FILE_ATTRIBUTES = MakeAttributeMap({{"name", 12}, {"type", 5}});

const std::map<std::int32_t, double> BEAT_DIVISIONS = {
    {0, 0.0625}, {1, 0.125}, {2, 0.25}, {3, 0.5},  {4, 1.0},   {5, 2.0},
    {6, 4.0},    {7, 8.0},   {8, 16.0}, {9, 32.0}, {10, 64.0},
};

}  // namespace velmor
