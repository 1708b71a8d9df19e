#include "model/Note.h"

#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

// Note values are saved and every change of them is undoable.
template <typename T>
data::DataValue<T>* DeclareNoteValue(data::DataGroup& group, const char* name, const char* description) {
  return group.AddValue<T>(name, T{}, description, false, false);
}

}  // namespace

Note::Note()
    : DataGroup("note", "Note group", data::ALLOW_NO_CHILDREN),
      channel_(DeclareNoteValue<std::uint32_t>(*this, "Channel", "Channel of the note.")),
      duration_(DeclareNoteValue<double>(
          *this, "Duration",
          "Duration of the note in ticks or seconds. It must be the same timebase as the Start value.")),
      number_(DeclareNoteValue<std::int32_t>(*this, "Number", "The note number")),
      start_(DeclareNoteValue<double>(
          *this, "Start",
          "Start of the note in ticks or seconds. It must be the same timebase as the sequence to which it belongs.")),
      velocity_(DeclareNoteValue<std::uint32_t>(*this, "Velocity", "Velocity of the note.")) {}

std::unique_ptr<Note> MakeNote(std::int32_t channel, std::int32_t number, double start, double duration,
                               std::int32_t velocity) {
  auto note = std::make_unique<Note>();
  note->Channel().Set(static_cast<std::uint32_t>(channel), nullptr);
  note->Number().Set(number, nullptr);
  note->Start().Set(start, nullptr);
  note->Duration().Set(duration, nullptr);
  note->Velocity().Set(static_cast<std::uint32_t>(velocity), nullptr);
  return note;
}

std::unique_ptr<Note> CopyNote(const Note& note) {
  return MakeNote(static_cast<std::int32_t>(note.Channel().Get()), note.Number().Get(), note.Start().Get(),
                  note.Duration().Get(), static_cast<std::int32_t>(note.Velocity().Get()));
}

}  // namespace velmor::tidewheel::model
