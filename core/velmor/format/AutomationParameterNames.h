#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace velmor::tidewheel {

// User files name an automatable parameter by a short name ("high_eq", "cue_3_time_stretch");
// the data tree addresses it by an endpoint path relative to the channel group that owns it
// ("channelStrip.threeBandEQ.HighGain", "sourceDeck.samplePlaybackControlNode[3].TimeStretchMultiplier").
// The tables below relate the two forms. They are built before main and never change, so any
// thread may translate without locking.

// One piece of a pattern: literal text matched byte for byte, or a variable standing for a run
// of one or more decimal digits, copied unchanged (leading zeros included).
struct PatternSegment {
  enum class Kind { Literal, Variable };
  Kind kind = Kind::Literal;
  std::string text;  // the literal text, or the variable's name ("i", "e" or "p")
};

using ParameterNamePattern = std::vector<PatternSegment>;

// The user-facing name and the endpoint path of one family of parameters; both patterns name
// the same variables.
struct ParameterNameMapping {
  ParameterNamePattern user;
  ParameterNamePattern endpoint;
};

// Tried for every channel, deck or track, in this order.
extern const std::vector<ParameterNameMapping> CommonParameterMappings;
// Tried after the common list, keyed by deck channel type: "Drums", "Instrument" (empty),
// "Plugin" and "Sample".
extern const std::unordered_map<std::string, std::vector<ParameterNameMapping>> DeckTypeParameterMappings;

// Matches the whole of `input` against `source` and writes `target` with the digits captured;
// empty text when the input does not match. Throws std::out_of_range when `target` names a
// variable that `source` does not (the built-in tables never do).
std::string TranslateParameterName(const std::string& input, const ParameterNamePattern& source,
                                   const ParameterNamePattern& target);

// The endpoint path of a parameter name, searching the common list and then the list of
// `deckType` (an empty or unknown type searches the common list only); empty text when no
// mapping accepts the name. Logs nothing: callers report the failure in their own terms.
std::string UserRepresentationToEndpoint(const std::string& deckType, const std::string& name);
// The parameter name of an endpoint path, searched in the same lists and order.
std::string EndpointToUserRepresentation(const std::string& deckType, const std::string& endpoint);

}  // namespace velmor::tidewheel
