#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velmor/audio/EventTimeBase.h"
#include "velmor/audio/Note.h"
#include "velmor/audio/Scale.h"
#include "velmor/data/BatchCount.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class Note;

// The notes a pattern plays on a deck channel, in insertion order, with the scale they were
// written in. The project owns the sequence and the sequence its notes; patterns refer to it
// by identifier. Main thread only. Changes of many notes run with NotesBatchCount raised, so
// that observers rebuild once at the end. Callbacks this group calls may destroy it: every
// operation then returns without touching it again.
class NoteSequence : public data::DataGroup {
 public:
  NoteSequence();
  ~NoteSequence() override;

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<audio::EventTimeBase>& TimeBase() const { return *timeBase_; }
  data::DataValue<bool>& Transposable() const { return *transposable_; }
  data::DataValue<musical_theory::Note>& ScaleRootNote() const { return *scaleRootNote_; }
  data::DataValue<musical_theory::Scale::Type>& ScaleType() const { return *scaleType_; }
  data::DataValue<data::BatchCount>& NotesBatchCount() const { return *notesBatchCount_; }

  // The "note" children of class Note, in child order.
  std::vector<Note*> GetNotes() const;

  // Appends a note. In ticks, the start and the end are rounded to whole ticks (halves away
  // from zero). Notes of the same channel and number that start within the new one are
  // removed, those that reach into its start end there; others stay. Then NoteAddedCallbacks
  // runs, skipping the caller's. The new note's identifier.
  std::uint32_t AddNote(std::int32_t channel, std::int32_t number, double start, double duration, std::int32_t velocity,
                        const data::CallerID* caller);
  void RemoveAllNotes();
  // Removes the notes of one channel.
  void ClearChannel(std::int32_t channel);
  // Takes the time base, the name and copies of the notes of another sequence; the scale and
  // Transposable stay.
  void CopyFrom(const NoteSequence& source, const data::CallerID* caller);
  // After the length grew from the old to the new length (ticks), repeats the notes to fill the
  // new length, cutting the last at its end. Nothing when the old length is not above 0 or a
  // length is not finite, or when the note that starts last ends after the old length.
  void RepeatNotes(double oldLength, double newLength);
  // Moves the notes to another scale type around ScaleRootNote, dropping those that land
  // outside [minimum, maximum]. Nothing unless Transposable and the type differs.
  void SetScaleType(musical_theory::Scale::Type type, std::int32_t minimum, std::int32_t maximum,
                    const data::CallerID* caller);
  // Shifts every note and the scale root by the semitones, dropping notes that land outside
  // [minimum, maximum]. Transposable is the caller's business.
  void Transpose(std::int32_t semitones, std::int32_t minimum, std::int32_t maximum, const data::CallerID* caller);

  // Called after each note AddNote added.
  data::CallbackHandleList<> NoteAddedCallbacks;

 private:
  // Adds the note at its insertion index; false when a callback destroyed this sequence.
  bool Insert(std::unique_ptr<Note> note, const data::CallerID* caller);
  // Removes it; false when a callback destroyed this sequence.
  bool Remove(Note& note, const data::CallerID* caller);
  // Removes the selected notes, without caller; false when a callback destroyed this sequence.
  bool RemoveNotesIf(const std::function<bool(const Note&)>& selected);
  // Makes room for a note at [start, start + duration) of the channel and number.
  bool TrimOverlaps(std::uint32_t channel, std::int32_t number, double start, double duration,
                    const data::CallerID* caller);

  data::CommandResponse HandleAddNote(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveNote(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleClearNotes(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleClearChannel(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleFillIn(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* name_;
  data::DataValue<audio::EventTimeBase>* timeBase_;
  data::DataValue<bool>* transposable_;
  data::DataValue<musical_theory::Note>* scaleRootNote_;
  data::DataValue<musical_theory::Scale::Type>* scaleType_;
  data::DataValue<data::BatchCount>* notesBatchCount_;
};

}  // namespace velmor::tidewheel::model
