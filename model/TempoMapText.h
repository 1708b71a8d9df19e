#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmor::musical_theory {
class TempoMap;
}

namespace velmor::tidewheel::model {

// The text form of a tempo map in string values: its stored binary form in base64, in lines
// of 72 characters, each ended by a line feed, and one more line feed at the end. No map gives
// the empty text. Any thread.
std::string TempoMapToString(const musical_theory::TempoMap* tempoMap);
// The map a text holds, owned by the caller. The empty text and "undefined" give none, as does
// text without a base64 byte or bytes that are no tempo map (logged). Characters outside the
// base64 alphabet are skipped.
std::unique_ptr<musical_theory::TempoMap> TempoMapFromString(std::string_view text);

}  // namespace velmor::tidewheel::model
