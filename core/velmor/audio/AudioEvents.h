#pragma once

#include <cstdint>
#include <memory>

// The payloads of the events every node may receive. Each is a plain structure of its own (there
// is no hierarchy of events); node-specific payloads are declared with their nodes. "Id" fields
// use −1 for none.

namespace velmor::audio {

class AudioCache;

// A change of a node's numbered parameter; sourceStamp, sourceId and tag are the sender's
// bookkeeping, copied into the parameter's record and never read by the node.
struct SetParameterEvent {
  std::uint32_t parameterId = 0;
  double value = 0.0;
  std::int64_t sourceStamp = -1;
  std::int32_t sourceId = -1;
  bool tag = false;
};

// The fields shared by note-on and note-off; the two ids pair a sequence's note-on with its note-off.
struct NoteEventFields {
  std::uint16_t channel = 0;
  std::int32_t note = 0;  // MIDI notes are 0 to 127; larger values are the receiver's to interpret
  std::uint8_t velocity = 0;  // 0 to 127; the release velocity for a note-off
  std::int32_t noteId = -1;
  std::int32_t chordId = -1;
};

struct NoteOnEvent : NoteEventFields {};
struct NoteOffEvent : NoteEventFields {};

struct ForceReleaseNoteEvent {
  std::uint16_t channel = 0;
  std::int32_t note = 0;
};

struct ControlChangeEvent {
  std::int32_t controller = 0;
  double value = 0.0;  // 0 to 1
};

struct PitchBendEvent {
  double value = 0.0;  // −1 to 1
};

// Sent by the transport to the nodes subscribed to its type.
struct TransportEvent {
  bool playing = false;
  double tempo = 0.0;         // beats per minute
  double beatPosition = 0.0;  // transport ticks / 960; 0 when stopped
  std::int32_t transpose = 0;
};

struct StopAllEvent {
  bool immediate = false;
};

struct StopSampleEvent {
  std::int32_t sampleId = -1;
  bool immediate = false;
};

struct EffectSlotOnEvent {
  bool on = false;
};

struct EffectSlotResetEvent {};

// Hands a node the audio cache it reads or fills; the event shares ownership of it.
struct SetAudioCacheEvent {
  std::shared_ptr<AudioCache> cache;
};

}  // namespace velmor::audio
