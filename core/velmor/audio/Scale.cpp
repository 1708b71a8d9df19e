#include "velmor/audio/Scale.h"

#include <span>

#include "velmor/logging/Log.h"

namespace velmor::musical_theory {

namespace {

constexpr std::int32_t kMajorIntervals[] = {0, 2, 4, 5, 7, 9, 11};
constexpr std::int32_t kMinorIntervals[] = {0, 2, 3, 5, 7, 8, 10};
constexpr std::int32_t kChromaticIntervals[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The root of every key: the minor keys 0 to 11, then their relative majors.
constexpr std::int32_t kKeyRoots[] = {8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1, 11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4};
constexpr std::int32_t kKeysPerType = 12;

constexpr Scale::Map kPassthrough = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr Scale::Map kMajorToMinor = {0, 1, 2, 3, 3, 5, 6, 7, 8, 8, 10, 10};
constexpr Scale::Map kMinorToMajor = {0, 1, 2, 4, 4, 5, 6, 7, 9, 9, 11, 11};
constexpr Scale::Map kChromaticToMajor = {0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 11, 11};
constexpr Scale::Map kChromaticToMinor = {0, 2, 2, 3, 3, 5, 7, 7, 8, 8, 10, 10};

bool IsPitchClass(Note note) { return note >= 0 && note < INVALID_NOTE; }

std::span<const std::int32_t> Intervals(Scale::Type type) {
  switch (type) {
    case Scale::Type::IONIAN:
      return kMajorIntervals;
    case Scale::Type::AEOLIAN:
      return kMinorIntervals;
    case Scale::Type::CHROMATIC:
      return kChromaticIntervals;
  }
  return {};
}

}  // namespace

std::vector<Note> Scale::GetNotes(Note root, Type type) {
  std::vector<Note> notes;
  if (!IsPitchClass(root)) return notes;
  for (const std::int32_t interval : Intervals(type)) notes.push_back(static_cast<Note>((root + interval) % 12));
  return notes;
}

std::int32_t Scale::GetKey(Note root, Type type) {
  if (!IsPitchClass(root) || (type != Type::IONIAN && type != Type::AEOLIAN)) return -1;
  const std::int32_t first = type == Type::AEOLIAN ? 0 : kKeysPerType;
  for (std::int32_t key = first; key < first + kKeysPerType; ++key) {
    if (kKeyRoots[key] == root) return key;
  }
  return -1;
}

const Scale::Map& Scale::GetScaleMap(Type from, Type to) {
  if (to == Type::CHROMATIC) return kPassthrough;
  if (from == Type::IONIAN && to == Type::AEOLIAN) return kMajorToMinor;
  if (from == Type::AEOLIAN && to == Type::IONIAN) return kMinorToMajor;
  if (from == Type::CHROMATIC && to == Type::IONIAN) return kChromaticToMajor;
  if (from == Type::CHROMATIC && to == Type::AEOLIAN) return kChromaticToMinor;
  VELMOR_LOG_WARNING(MusicalTheory)
      << "The specified scale conversions are not supported. Scale map defaulting to chromatic (passthrough).";
  return kPassthrough;
}

}  // namespace velmor::musical_theory
