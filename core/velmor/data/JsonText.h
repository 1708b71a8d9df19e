#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

namespace velmor::data {

// The value as user files store it: tab-indented, an object or array that is a member's value
// on a line of its own, every closing bracket on a line of its own, doubles as "%.17g" with
// ".0" added to whole numbers, and a final line feed. Independent of the C locale. Empty
// (after an ERROR line on Format) when the value cannot be written, as with NaN or infinity:
// a caller that writes a file must then fail and leave the old file in place.
std::string JsonToString(const rapidjson::Value& value);

// How every reader of JSON parses a text: the whole of it (only whitespace may follow the
// root, so a NUL byte ends nothing), as strict UTF-8, iteratively so that deep nesting cannot
// exhaust the stack. An integer that fits 64 bits stays that integer; any other number becomes
// the correctly rounded double, infinity beyond the range of doubles and zero below it. On
// failure the document keeps its value and the result holds the error and its byte offset;
// the document's own error state is never set. Logs nothing; any thread.
rapidjson::ParseResult ParseJsonText(rapidjson::Document& document, std::string_view text);

// ParseJsonText, logging a failure on Format with its line, character and the text around the
// error (at most 80 bytes each side) above a marker line.
rapidjson::ParseResult ParseJson(rapidjson::Document& document, std::string_view text);

// At most `limit` bytes of the text, cut before a character that would not fit whole, with "…"
// added where it was cut: for log lines that quote text from outside.
std::string ShortenForLog(std::string_view text, std::size_t limit);

// The member `name` of an object as T: const char* (a JSON string, owned by the document),
// double (any number) or int (an integral number within 32 bits). Anything else logs on
// Engine and throws format::UserFileException with code 0.
template <typename T>
T ReadJsonMember(const rapidjson::Value& object, const char* name);

template <>
const char* ReadJsonMember<const char*>(const rapidjson::Value& object, const char* name);
template <>
double ReadJsonMember<double>(const rapidjson::Value& object, const char* name);
template <>
int ReadJsonMember<int>(const rapidjson::Value& object, const char* name);

}  // namespace velmor::data
