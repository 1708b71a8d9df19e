#include "model/InstrumentDeck.h"

#include <cstdint>
#include <vector>

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/audio/Chord.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;
using Kind = data::ControlRange<double>::Kind;

constexpr const char* kNoDirectory = "CreateInstrument command will always have a directory parameter";
constexpr const char* kNoName = "CreateInstrument command will always have a name parameter";
constexpr const char* kBadName =
    "CreateInstrument command needs a name that is a plain file name: not empty, '.' or '..', and without '/' or NUL";

}  // namespace

InstrumentDeck::InstrumentDeck()
    : NodeGroup("instrumentDeck", "Instrument deck group",
                {{"sampler", Cardinality::One}, {"connection", Cardinality::Many}}) {
  DeclareUndoableValue(*this, "Empty", true, "Whether the deck is empty");
  DeclareTransientValue(*this, "MissingContent", false, "Whether content is missing from the instrument deck");
  pendingInstrumentFilePath_ =
      DeclareTransientValue(*this, "PendingInstrumentFilePath", std::string(),
                            "The instrument file path to load from. Will be set in the process of loading of an "
                            "instrument and empty at all other times. Use SetInstrument() to load an instrument, "
                            "rather than modifying this directly.");
  instrumentFilePath_ =
      DeclareUndoableValue(*this, "InstrumentFilePath", std::string(),
                           "The instrument file path of the currently loaded instrument. Use SetInstrument() to load "
                           "an instrument, rather than modifying this directly.");
  DeclareUndoableValue(*this, "FailedToLoad", false,
                       "Whether the instrument failed to load on its most recent attempt.");
  DeclareUndoableValue(*this, "InstrumentName", std::string(), "The name of the instrument");
  DeclareUndoableValue(*this, "BackgroundImageFilePath", std::string(),
                       "The absolute path to the background image file");
  DeclareUndoableValue(*this, "ForegroundImageFilePath", std::string(),
                       "The absolute path to the foreground image file");
  DeclareSoundValues();
  DeclareKeyboardValues();
  DeclareUndoableValue(*this, "GainCompensation", -10.0, "The gain (in dB) applied to instrument samples");
  DeclareUndoableValue(*this, "ContainsReleaseSamples", false,
                       "Whether the instrument deck contains release samples, which may impose certain restrictions "
                       "on controls (e.g. mono mode disabled, release knob disabled)");
  DeclareUndoableValue(*this, "ApplySampleEnvelopesOnLoad", false,
                       "Whether we should apply the sample specific envelopes on instrument load or just apply the "
                       "envelope from this Instrument Deck");
  AddCommand("SetInstrument", "Set the instrument by loading from a file", "id-command-instrumentdeck-instrument-set",
             &InstrumentDeck::HandleSetInstrument);
  AddCommand("CreateAndSetInstrument",
             "Create an instrument file from a directory of samples and load it to the deck",
             &InstrumentDeck::HandleCreateAndSetInstrument);
}

InstrumentDeck::~InstrumentDeck() = default;

void InstrumentDeck::DeclareSoundValues() {
  SetScaledRange(*DeclareUndoableValue(*this, "Attack", 0.0, "The attack applied to each sample in seconds"), 0.0,
                 10.0, 0.0, Kind::Cubic);
  SetScaledRange(*DeclareUndoableValue(*this, "Release", 0.0,
                                       "How quickly (in seconds) the volume fades down to 0 after a stop note event "
                                       "is received"),
                 0.0, 10.0, 0.0, Kind::Cubic);
  DeclareTransientValue(*this, "MinimumAttack", 0.0, "The minimum attack time in seconds");
  DeclareTransientValue(*this, "MinimumRelease", 0.003, "The minimum release time in seconds");
  DeclareTransientValue(*this, "PadPressed", std::vector<std::int32_t>{},
                        "A vector indicating whether the pad at the i'th index is pressed");
  auto* detune =
      DeclareUndoableValue(*this, "PitchSemitoneOffset", 0.0, "The pitch shift value in semitones (for detune)");
  SetLinearRange(*detune, -0.5, 0.5, 0.0);
  detune->AddPreset("STEP_VALUE", 0.01);
}

void InstrumentDeck::DeclareKeyboardValues() {
  DeclareUndoableValue(*this, "PlayInKey", true,
                       "Indicates whether the instrument should play all notes in a key/scale.");
  DeclareUndoableValue(*this, "AutoChordEnabled", false, "Whether the instrument is in Auto Chord mode.");
  DeclareUndoableValue(*this, "AutoChordType", musical_theory::Chord::Type::TRIADS,
                       "The type of the chord used for Auto Chords on this deck.");
  DeclareUndoableValue(*this, "AutoChordTiming", 0.0, "The amount of spacing between notes in the chord.");
  DeclareUndoableValue(*this, "AutoChordVelocity", 0.0,
                       "The velocity difference between the root note and last chord note.");
}

void InstrumentDeck::SetInstrument(const std::string& path, const data::CallerID* caller) {
  const auto alive = GetLifetime();
  instrumentFilePath_->Set(std::string(), caller);
  if (alive.expired()) return;
  pendingInstrumentFilePath_->Set(path, caller);
}

data::CommandResponse InstrumentDeck::HandleSetInstrument(const data::DataCommand& command,
                                                          const data::CallerID& caller) {
  const auto path = TextParameter(command, "file_path");
  if (!path) return data::CommandResponse::InvalidCommand("Missing or invalid 'file_path' parameter from the command");
  SetInstrument(*path, &caller);
  return data::CommandResponse{};
}

data::CommandResponse InstrumentDeck::HandleCreateAndSetInstrument(const data::DataCommand& command,
                                                                   const data::CallerID&) {
  const auto directory = TextParameter(command, "directory");
  if (!directory) return data::CommandResponse::InvalidCommand(kNoDirectory);
  const auto name = TextParameter(command, "name");
  if (!name) return data::CommandResponse::InvalidCommand(kNoName);
  // The name becomes the new instrument's file name inside the directory.
  if (!filesystem::IsFileNameComponent(*name)) {
    return data::CommandResponse::InvalidCommand(kBadName);
  }
  auto* creator = GetControllerInterface<InstrumentDeckInterface>();
  if (creator == nullptr) {
    return data::CommandResponse::InvalidCommand(
        "CreateAndSetInstrument cannot run: no instrument deck controller is attached to the deck");
  }
  creator->CreateInstrument(*directory, *name);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
