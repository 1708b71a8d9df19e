#include "velmor/device/RtMidi.h"

#include "velmor/device/MidiAlsa.h"
#include "velmor/device/MidiScripted.h"
#include "velmor/device/RtError.h"

namespace velmor::device::midi {
namespace {

// The APIs that Any tries, in order.
constexpr MidiApiId kCompiledApis[] = {MidiApiId::AlsaSequencer};

std::unique_ptr<MidiInApi> CreateApi(MidiApiId api, unsigned queueSizeLimit) {
  switch (api) {
    case MidiApiId::AlsaSequencer:
      return std::make_unique<MidiInAlsa>(queueSizeLimit);
    case MidiApiId::Scripted:
      return std::make_unique<MidiInScripted>(queueSizeLimit);
    default:
      return nullptr;
  }
}

std::unique_ptr<MidiOutApi> CreateApi(MidiApiId api) {
  switch (api) {
    case MidiApiId::AlsaSequencer:
      return std::make_unique<MidiOutAlsa>();
    case MidiApiId::Scripted:
      return std::make_unique<MidiOutScripted>();
    default:
      return nullptr;
  }
}

// The front's choice of implementation; `create` makes the one of an id or nothing.
template <class Create>
auto Choose(MidiApiId api, const char* front, Create create) {
  if (api != MidiApiId::Any) {
    if (auto chosen = create(api)) {
      return chosen;
    }
    PrintPortReport(std::string(front) + ": no compiled support for specified API argument!");
  }
  decltype(create(api)) chosen;
  for (const MidiApiId compiled : kCompiledApis) {
    chosen.reset();
    chosen = create(compiled);
    if (chosen && chosen->getPortCount() != 0) {
      break;
    }
  }
  return chosen;
}

}  // namespace

RtMidiIn::RtMidiIn(MidiApiId api, const std::string&, unsigned queueSizeLimit)
    : api_(Choose(api, "RtMidiIn", [queueSizeLimit](MidiApiId id) { return CreateApi(id, queueSizeLimit); })) {}

RtMidiOut::RtMidiOut(MidiApiId api, const std::string&)
    : api_(Choose(api, "RtMidiOut", [](MidiApiId id) { return CreateApi(id); })) {}

}  // namespace velmor::device::midi
