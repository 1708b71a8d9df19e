#pragma once

#include <cstdint>

namespace velmor::musical_theory {

// A pitch class: 0 C, 1 C#, ... 11 B. Stored and compared as its number.
enum Note : std::int32_t {
  // No note: a scale or key without a root.
  INVALID_NOTE = 12,
};

// The shortest signed step in semitones from one pitch class to the other, -6 to 5 (a tritone
// is -6). Any thread. Either note invalid: logs an error and gives 0.
std::int32_t NoteDistance(Note from, Note to);

}  // namespace velmor::musical_theory
