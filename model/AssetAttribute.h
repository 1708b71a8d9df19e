#pragma once

#include <cstdint>

namespace velmor::library {

// The number of an asset attribute (0 to 41; 42 for none), as asset-list columns store it.
// The attributes named here are the library's identifiers that user files name.
enum class AssetAttribute : std::uint16_t {
  FILE_NAME = 1,
  FILE_SIZE = 2,
  FILE_BIT_RATE = 3,
  FILE_SAMPLE_RATE = 4,
  TYPE = 5,
  ARTIST = 7,
  COLOR = 8,
  COMMENTS = 9,
  GROUPING = 10,
  REMIXER = 11,
  NAME = 12,
  ALBUM = 13,
  COMPOSER = 14,
  YEAR = 15,
  GENRE = 16,
  KEY = 17,
  LABEL = 18,
  BPM = 19,
  LENGTH_MILLI = 21,
  TIME_ADDED = 22,
  TRACK_NUMBER = 25,
  IS_MISSING = 29,
  FILE_DIRECTORY = 38,
  LIST_ORDER = 39,
  VIDEO_FILE_NAME = 40,
};

}  // namespace velmor::library
