#include "velmor/audio/Note.h"

#include "velmor/logging/Log.h"

namespace velmor::musical_theory {

std::int32_t NoteDistance(Note from, Note to) {
  if (from == INVALID_NOTE || to == INVALID_NOTE) {
    VELMOR_LOG_ERROR(MusicalTheory) << "Cannot determine distance between invalid notes.";
    return 0;
  }
  const std::int32_t up = ((to - from) % 12 + 12) % 12;
  return up < 12 - up ? up : up - 12;
}

}  // namespace velmor::musical_theory
