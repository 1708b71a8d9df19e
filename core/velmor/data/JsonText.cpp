#include "velmor/data/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"
#include "velmor/logging/Log.h"

namespace velmor::data {
namespace {

using PrettyBase = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// RapidJSON's pretty writer with the user-file layout: a container that is a member's value
// starts on a new line, closing brackets always stand on their own line, and doubles are
// written as "%.17g" (through std::to_chars, which ignores the locale).
class UserFileWriter : public PrettyBase {
 public:
  explicit UserFileWriter(rapidjson::StringBuffer& buffer) : PrettyBase(buffer) { SetIndent('\t', 1); }

  bool Double(double value) {
    if (!std::isfinite(value)) {
      VELMOR_LOG_WARNING(Format) << "Can't write NaN or infinity";
      return false;
    }
    char text[40];
    char* end = std::to_chars(text, text + sizeof(text) - 2, value, std::chars_format::general, 17).ptr;
    if (std::memchr(text, '.', end - text) == nullptr && std::memchr(text, 'e', end - text) == nullptr) {
      *end++ = '.';
      *end++ = '0';
    }
    return RawValue(text, static_cast<std::size_t>(end - text), rapidjson::kNumberType);
  }

  bool StartObject() {
    Prefix(rapidjson::kObjectType);
    new (level_stack_.template Push<Level>()) Level(false);
    return WriteStartObject();
  }

  bool StartArray() {
    Prefix(rapidjson::kArrayType);
    new (level_stack_.template Push<Level>()) Level(true);
    return WriteStartArray();
  }

  bool EndObject(rapidjson::SizeType = 0) {
    CloseLine();
    return Finish(WriteEndObject());
  }

  bool EndArray(rapidjson::SizeType = 0) {
    CloseLine();
    return Finish(WriteEndArray());
  }

 private:
  // A member's object or array goes below its key, at the key's indentation.
  void Prefix(rapidjson::Type type) {
    if (!level_stack_.Empty()) {
      Level* level = level_stack_.template Top<Level>();
      if (!level->inArray && level->valueCount % 2 == 1) {
        os_->Put(':');
        os_->Put('\n');
        WriteIndent();
        ++level->valueCount;
        return;
      }
    }
    PrettyPrefix(type);
  }

  void CloseLine() {
    level_stack_.template Pop<Level>(1);
    os_->Put('\n');
    WriteIndent();
  }

  bool Finish(bool written) {
    if (level_stack_.Empty()) os_->Flush();
    return written;
  }
};

[[noreturn]] void LogMemberError(const char* name, const char* what) {
  VELMOR_LOG_ERROR(Engine) << "Member \"" << name << "\"" << what;
  throw format::UserFileException(0);
}

// The member, or a logged UserFileException when there is none.
const rapidjson::Value& FindMember(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) {
    VELMOR_LOG_ERROR(Engine) << "Object expected - looking for member \"" << name << "\"";
    throw format::UserFileException(0);
  }
  const auto member = object.FindMember(name);
  if (member == object.MemberEnd()) LogMemberError(name, " not found");
  return member->value;
}

}  // namespace

std::string JsonToString(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  UserFileWriter writer(buffer);
  // Writing recurses; a parsed file may nest deeper than the stack allows.
  if (IsNestedDeeperThan(value, kMaximumJsonNesting) || !value.Accept(writer) || !writer.IsComplete() ||
      buffer.GetSize() == 0) {
    VELMOR_LOG_ERROR(Format) << "Failed to serialize JSON value to string";
    return {};
  }
  std::string text(buffer.GetString(), buffer.GetSize());
  text += '\n';
  return text;
}

rapidjson::Document& ParseJson(rapidjson::Document& document, const char* text) {
  // A user file may nest deeper than the stack would allow a recursive parser to go.
  document.Parse<kJsonParseFlags>(text);
  if (!document.HasParseError()) return document;
  const std::size_t offset = document.GetErrorOffset();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\0') {
      VELMOR_LOG_ERROR(Format) << "Failed to parse JSON string, error on unknown line";
      return document;
    }
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const std::size_t lineEnd = lineStart + std::strcspn(text + lineStart, "\r\n");
  std::string marker;
  for (std::size_t i = lineStart; i < offset; ++i) marker += text[i] == '\t' ? '\t' : ' ';
  VELMOR_LOG_ERROR(Format) << "Failed to parse JSON string, error on line " << line << " character "
                           << offset - lineStart + 1 << ": " << rapidjson::GetParseError_En(document.GetParseError())
                           << '\n'
                           << std::string_view(text + lineStart, lineEnd - lineStart) << '\n'
                           << marker << '^';
  return document;
}

template <>
const char* ReadJsonMember<const char*>(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value& member = FindMember(object, name);
  if (!member.IsString()) LogMemberError(name, " has incorrect type");
  return member.GetString();
}

template <>
double ReadJsonMember<double>(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value& member = FindMember(object, name);
  if (!member.IsNumber()) LogMemberError(name, " has incorrect type");
  return member.GetDouble();
}

template <>
int ReadJsonMember<int>(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value& member = FindMember(object, name);
  if (!member.IsInt()) LogMemberError(name, " has incorrect type");
  return member.GetInt();
}

}  // namespace velmor::data
