#pragma once

#include <string>

#include <rapidjson/document.h>

namespace velmor::data {

// The value as user files store it: tab-indented, an object or array that is a member's value
// on a line of its own, every closing bracket on a line of its own, doubles as "%.17g" with
// ".0" added to whole numbers, and a final line feed. Independent of the C locale. Empty
// (after an ERROR line on Format) when the value cannot be written, as with NaN or infinity:
// a caller that writes a file must then fail and leave the old file in place.
std::string JsonToString(const rapidjson::Value& value);

// Parses the text into the document and returns it; the caller reads the document's error
// state. A failure is logged on Format with its line, character and a marker line.
rapidjson::Document& ParseJson(rapidjson::Document& document, const char* text);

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
