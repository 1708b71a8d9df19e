#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "model/BatchHold.h"
#include "model/CommandParameters.h"
#include "model/Note.h"
#include "model/TypedChildren.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;
using musical_theory::Scale;
using Token = std::weak_ptr<data::DataGroup::Lifetime>;

constexpr double kTicksPerBar = 3840.0;
// The length of a step the step sequencer inserts, in ticks.
constexpr double kStepLength = 80.0;
constexpr std::uint32_t kDefaultVelocity = 100;
// Bounds what one fill command may add.
constexpr std::size_t kMaxFillNotes = 4096;

// A note together with the token that tells whether a callback has destroyed it meanwhile.
struct TrackedNote {
  Note* note;
  Token alive;
};

std::vector<TrackedNote> Track(const std::vector<Note*>& notes) {
  std::vector<TrackedNote> tracked;
  tracked.reserve(notes.size());
  for (Note* note : notes) tracked.push_back({note, note->GetLifetime()});
  return tracked;
}

// The pitch class of a note number, also for negative numbers.
std::int64_t PitchClass(std::int64_t number) { return (number % 12 + 12) % 12; }

bool InRange(std::int64_t number, std::int32_t minimum, std::int32_t maximum) {
  return number >= minimum && number <= maximum;
}

// What a repetition needs of a note, read before anything is changed.
struct NoteImage {
  std::int32_t channel;
  std::int32_t number;
  double start;
  double duration;
  std::int32_t velocity;
};

}  // namespace

NoteSequence::NoteSequence()
    : DataGroup("noteSequence", "NoteSequence group", {{"note", Cardinality::Many}}),
      name_(AddValue<std::string>("Name", "Default", "Name of this sequence", false, true)),
      timeBase_(
          DeclareTransientValue(*this, "TimeBase", audio::EventTimeBase::TICKS, "The time base used for the sequence")),
      transposable_(AddValue("Transposable", true, "Whether this sequence is transposable.", false, true)),
      scaleRootNote_(AddValue("ScaleRootNote", musical_theory::Note{0},
                              "The root note of the scale that this note sequence was written in.", false, true)),
      scaleType_(AddValue("ScaleType", Scale::Type::CHROMATIC, "The scale type .", false, true)),
      notesBatchCount_(AddValue("NotesBatchCount", data::BatchCount{0},
                                "The number of batch updates that are currently active.", false, true)) {
  AddCommand("AddNote", "Add a new note to the sequence", "id-command-note-add", &NoteSequence::HandleAddNote);
  AddCommand("RemoveNote", "Remove a particular note from the sequence", "id-command-note-remove",
             &NoteSequence::HandleRemoveNote);
  AddCommand("ClearNotes", "Clear all notes in the sequence", &NoteSequence::HandleClearNotes);
  AddCommand("ClearChannel", "Remove all notes with a specified channel number from the sequence",
             "id-command-clear-row", &NoteSequence::HandleClearChannel);
  AddCommand("FillIn", "Fill a row with evenly spaced notes", "id-command-fill-in", &NoteSequence::HandleFillIn);
}

NoteSequence::~NoteSequence() = default;

std::vector<Note*> NoteSequence::GetNotes() const { return TypedChildren<Note>(*this, "note"); }

bool NoteSequence::Insert(std::unique_ptr<Note> note, const CallerID* caller) {
  const Token alive = GetLifetime();
  AddChildFromCaller(std::move(note), caller);
  return !alive.expired();
}

bool NoteSequence::Remove(Note& note, const CallerID* caller) {
  const Token alive = GetLifetime();
  RemoveChild(&note, caller);
  return !alive.expired();
}

bool NoteSequence::RemoveNotesIf(const std::function<bool(const Note&)>& selected) {
  for (const TrackedNote& tracked : Track(GetNotes())) {
    if (tracked.alive.expired() || !selected(*tracked.note)) continue;
    if (!Remove(*tracked.note, nullptr)) return false;
  }
  return true;
}

bool NoteSequence::TrimOverlaps(std::uint32_t channel, std::int32_t number, double start, double duration,
                                const CallerID* caller) {
  const Token alive = GetLifetime();
  for (const TrackedNote& tracked : Track(GetNotes())) {
    Note& note = *tracked.note;
    if (tracked.alive.expired() || note.Channel().Get() != channel || note.Number().Get() != number) continue;
    const double noteStart = note.Start().Get();
    if (noteStart >= start && noteStart < start + duration) {
      if (!Remove(note, caller)) return false;
    } else if (noteStart < start && noteStart + note.Duration().Get() > start) {
      note.Duration().Set(start - noteStart, caller);
      if (alive.expired()) return false;
    }
  }
  return true;
}

std::uint32_t NoteSequence::AddNote(std::int32_t channel, std::int32_t number, double start, double duration,
                                    std::int32_t velocity, const CallerID* caller) {
  if (TimeBase().Get() == audio::EventTimeBase::TICKS) {
    // The end goes to the whole tick nearest to the end given.
    const double roundedStart = std::round(start);
    duration = std::round(start - roundedStart + duration);
    start = roundedStart;
  }
  auto note = MakeNote(channel, number, start, duration, velocity);
  const auto id = static_cast<std::uint32_t>(note->GetId());
  if (!TrimOverlaps(static_cast<std::uint32_t>(channel), number, start, duration, caller)) return id;
  if (!Insert(std::move(note), caller)) return id;
  NoteAddedCallbacks.Invoke(caller);
  return id;
}

void NoteSequence::RemoveAllNotes() {
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  RemoveNotesIf([](const Note&) { return true; });
}

void NoteSequence::ClearChannel(std::int32_t channel) {
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  const auto cleared = static_cast<std::uint32_t>(channel);
  RemoveNotesIf([cleared](const Note& note) { return note.Channel().Get() == cleared; });
}

void NoteSequence::CopyFrom(const NoteSequence& source, const CallerID* caller) {
  if (&source == this) return;
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  std::vector<std::unique_ptr<Note>> copies;
  for (const Note* note : source.GetNotes()) copies.push_back(CopyNote(*note));
  TimeBase().Set(source.TimeBase().Get(), caller);
  if (alive.expired()) return;
  Name().Set(source.Name().Get(), caller);
  if (alive.expired()) return;
  RemoveAllNotes();
  if (alive.expired()) return;
  for (auto& copy : copies) {
    if (!Insert(std::move(copy), caller)) return;
  }
}

void NoteSequence::RepeatNotes(double oldLength, double newLength) {
  if (!(oldLength > 0.0) || !std::isfinite(oldLength) || !std::isfinite(newLength)) return;
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  std::vector<NoteImage> images;
  for (const Note* note : GetNotes()) {
    images.push_back({static_cast<std::int32_t>(note->Channel().Get()), note->Number().Get(), note->Start().Get(),
                      note->Duration().Get(), static_cast<std::int32_t>(note->Velocity().Get())});
  }
  std::stable_sort(images.begin(), images.end(),
                   [](const NoteImage& a, const NoteImage& b) { return a.start < b.start; });
  if (images.empty() || oldLength < images.back().start + images.back().duration) return;
  const double span = newLength - oldLength;
  const double repetitions = std::ceil(span / oldLength);
  for (double i = 0.0; i < repetitions; ++i) {
    for (const NoteImage& image : images) {
      const double offset = i * oldLength + image.start;
      if (!(span > offset)) continue;
      const double start = oldLength + offset;
      const double end = std::min(start + image.duration, newLength);
      if (!Insert(MakeNote(image.channel, image.number, start, end - start, image.velocity), nullptr)) return;
    }
  }
}

void NoteSequence::SetScaleType(Scale::Type type, std::int32_t minimum, std::int32_t maximum, const CallerID* caller) {
  if (!Transposable().Get() || type == ScaleType().Get()) return;
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  const Scale::Map& map = Scale::GetScaleMap(ScaleType().Get(), type);
  const std::int64_t root = ScaleRootNote().Get();
  std::vector<std::unique_ptr<Note>> moved;
  for (const TrackedNote& tracked : Track(GetNotes())) {
    if (tracked.alive.expired()) continue;
    Note& note = *tracked.note;
    const std::int64_t number = note.Number().Get();
    const std::int64_t interval = PitchClass(PitchClass(number) - root);
    const std::int64_t target = number - interval + map[static_cast<std::size_t>(interval)];
    if (target == number && InRange(target, minimum, maximum)) continue;
    if (InRange(target, minimum, maximum)) {
      moved.push_back(CopyNote(note));
      moved.back()->Number().Set(static_cast<std::int32_t>(target), caller);
    }
    if (!Remove(note, caller)) return;
  }
  for (auto& note : moved) {
    if (!Insert(std::move(note), caller)) return;
  }
  ScaleType().Set(type, caller);
}

void NoteSequence::Transpose(std::int32_t semitones, std::int32_t minimum, std::int32_t maximum,
                             const CallerID* caller) {
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  if (alive.expired()) return;
  std::vector<std::unique_ptr<Note>> copies;
  for (const Note* note : GetNotes()) copies.push_back(CopyNote(*note));
  RemoveAllNotes();
  if (alive.expired()) return;
  for (auto& copy : copies) {
    const std::int64_t target = std::int64_t{copy->Number().Get()} + semitones;
    if (!InRange(target, minimum, maximum)) continue;
    copy->Number().Set(static_cast<std::int32_t>(target), caller);
    if (!Insert(std::move(copy), caller)) return;
  }
  const musical_theory::Note root = ScaleRootNote().Get();
  if (root != musical_theory::INVALID_NOTE) {
    ScaleRootNote().Set(static_cast<musical_theory::Note>(PitchClass(std::int64_t{root} + semitones)), caller);
  }
}

CommandResponse NoteSequence::HandleAddNote(const DataCommand& command, const CallerID& caller) {
  const auto channel = IntParameter(command, "channel");
  const auto number = IntParameter(command, "note_number");
  const auto start = DoubleParameter(command, "start");
  const auto duration = DoubleParameter(command, "duration");
  if (!channel || !number || !start || !duration) {
    return CommandResponse::InvalidCommand(
        "Add note command will always specify the channel, note number, start and duration of the note.");
  }
  const std::uint32_t velocity = UnsignedParameter(command, "velocity").value_or(kDefaultVelocity);
  AddNote(*channel, *number, *start, *duration, static_cast<std::int32_t>(velocity), &caller);
  return CommandResponse{};
}

CommandResponse NoteSequence::HandleRemoveNote(const DataCommand& command, const CallerID& caller) {
  std::function<bool(const Note&)> matches;
  if (const auto id = UnsignedParameter(command, "id")) {
    matches = [id = *id](const Note& note) { return static_cast<std::uint32_t>(note.GetId()) == id; };
  } else {
    const auto channel = UnsignedParameter(command, "channel");
    const auto number = IntParameter(command, "note_number");
    const auto start = DoubleParameter(command, "start");
    if (!channel || !number || !start) {
      return CommandResponse::InvalidCommand(
          "Remove note command will always specify either the note id or the note number and start of the note to "
          "delete.");
    }
    matches = [channel = *channel, number = *number, start = *start](const Note& note) {
      return note.Channel().Get() == channel && note.Number().Get() == number && note.Start().Get() == start;
    };
  }
  const std::vector<Note*> notes = GetNotes();
  const auto found = std::find_if(notes.begin(), notes.end(), [&matches](const Note* note) { return matches(*note); });
  if (found == notes.end()) return CommandResponse::InvalidCommand("Failed to remove the note because it didn't exist");
  Remove(**found, &caller);
  return CommandResponse{};
}

CommandResponse NoteSequence::HandleClearNotes(const DataCommand&, const CallerID&) {
  RemoveAllNotes();
  return CommandResponse{};
}

CommandResponse NoteSequence::HandleClearChannel(const DataCommand& command, const CallerID&) {
  const auto channel = IntParameter(command, "channel");
  if (!channel) return CommandResponse::InvalidCommand("Clear channel will always have a specified channel.");
  ClearChannel(*channel);
  return CommandResponse{};
}

CommandResponse NoteSequence::HandleFillIn(const DataCommand& command, const CallerID& caller) {
  const auto channel = IntParameter(command, "channel");
  const auto number = IntParameter(command, "note_number");
  const auto noteSpacing = DoubleParameter(command, "note_spacing");
  const auto fillLimit = DoubleParameter(command, "fill_limit");
  if (!channel || !number || !noteSpacing || !fillLimit) {
    return CommandResponse::InvalidCommand(
        "Fill In command will always have a channel, note number, note_spacing and fill_limit parameters.");
  }
  // The spacing is a fraction of a 4/4 bar.
  const double spacing = *noteSpacing * kTicksPerBar;
  if (!(spacing > 0.0) || !std::isfinite(spacing)) {
    return CommandResponse::InvalidCommand("Fill In command needs a finite note_spacing above 0.");
  }
  const double length = FlagParameter(command, "insert_steps") ? kStepLength : spacing;
  std::vector<double> starts;
  for (double start = 0.0; start + length < *fillLimit; start += spacing) {
    if (starts.size() == kMaxFillNotes) {
      return CommandResponse::InvalidCommand("Fill In command would add more than 4096 notes.");
    }
    starts.push_back(start);
  }
  const std::uint32_t velocity = UnsignedParameter(command, "velocity").value_or(kDefaultVelocity);
  const Token alive = GetLifetime();
  BatchHold hold(NotesBatchCount());
  for (const double start : starts) {
    if (alive.expired()) break;
    AddNote(*channel, *number, start, length, static_cast<std::int32_t>(velocity), &caller);
  }
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
