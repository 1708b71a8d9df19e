#include "velmor/data/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"
#include "velmor/logging/Log.h"

namespace velmor::data {
namespace {

using PrettyBase = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Iterative, so that deep nesting cannot exhaust the stack. Numbers come as their text and are
// read here: RapidJSON's own reading of long numbers can crash and turns overflows into small
// values.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

// How much of the line a parse error log quotes on each side of the error.
constexpr std::size_t kQuotedBytes = 80;
constexpr std::string_view kEllipsis = "…";
// An exponent beyond this is as good as infinite: texts are far shorter.
constexpr long long kExponentCap = 1'000'000'000'000'000LL;

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The start of the character at `position`, moving towards `bound` past at most the three
// continuation bytes a UTF-8 character can have.
std::size_t CharacterStart(std::string_view text, std::size_t position, std::size_t bound) {
  for (int skipped = 0; skipped < 3 && position != bound && IsContinuationByte(text[position]); ++skipped) {
    position = position < bound ? position + 1 : position - 1;
  }
  return position;
}

// Whether a number (in JSON's grammar) that no double can hold is too large rather than too
// small: the power of ten of its first significant digit is then positive.
bool IsTooLarge(std::string_view number) {
  const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;  // zero fits any double
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const long long power =
      first < point ? static_cast<long long>(point - first - 1) : -static_cast<long long>(first - point);
  const std::string_view exponentText = number.substr(std::min(mantissa.size() + 1, number.size()));
  long long exponent = 0;
  for (const char digit : exponentText) {
    if (digit >= '0' && digit <= '9') exponent = std::min(exponent * 10 + (digit - '0'), kExponentCap);
  }
  return power + (exponentText.starts_with('-') ? -exponent : exponent) > 0;
}

// The correctly rounded double; infinity beyond the range of doubles and zero below it, signed.
double ReadDouble(std::string_view number) {
  double value = 0.0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc::result_out_of_range) {
    return value;
  }
  const double magnitude = IsTooLarge(number) ? std::numeric_limits<double>::infinity() : 0.0;
  return number.front() == '-' ? -magnitude : magnitude;
}

// Whether the whole number is an integer that fits the type.
template <typename Integer>
bool ReadWholeInteger(std::string_view number, Integer& value) {
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() && end == number.data() + number.size();
}

// Hands the reader's events on to the document, reading each number from its text.
class NumberReadingHandler {
 public:
  explicit NumberReadingHandler(rapidjson::Document& document) : document_(document) {}

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view number(text, length);
    if (std::uint64_t value = 0; ReadWholeInteger(number, value)) return document_.Uint64(value);
    if (std::int64_t value = 0; ReadWholeInteger(number, value)) return document_.Int64(value);
    return document_.Double(ReadDouble(number));
  }
  // The reader hands numbers over as text; these complete the handler it compiles against.
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(std::int64_t value) { return document_.Int64(value); }
  bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) { return document_.Double(value); }

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool String(const char* text, rapidjson::SizeType length, bool copy) { return document_.String(text, length, copy); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
  bool StartObject() { return document_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
  bool StartArray() { return document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

 private:
  rapidjson::Document& document_;
};

// Runs the reader over the whole text for GenericDocument::Populate, keeping its result.
class TextGenerator {
 public:
  explicit TextGenerator(std::string_view text) : text_(text) {}

  bool operator()(rapidjson::Document& document) {
    rapidjson::MemoryStream stream(text_.data(), text_.size());
    NumberReadingHandler handler(document);
    rapidjson::Reader reader;
    result_ = reader.Parse<kParseFlags>(stream, handler);
    // The reader takes a NUL byte for the end of the text.
    if (!result_.IsError() && stream.Tell() != text_.size()) {
      result_.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
    }
    return !result_.IsError();
  }

  const rapidjson::ParseResult& Result() const { return result_; }

 private:
  std::string_view text_;
  rapidjson::ParseResult result_;
};

// One ERROR line on Format: the error's line, character and reason, and the text around it
// with a marker below.
void LogParseError(std::string_view text, const rapidjson::ParseResult& result) {
  const std::size_t offset = std::min(result.Offset(), text.size());
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  const std::size_t lineBreak = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
  const std::size_t lineEnd = std::min(text.find_first_of(std::string_view("\r\n\0", 3), offset), text.size());
  const std::size_t begin = CharacterStart(text, offset - std::min(offset - lineStart, kQuotedBytes), offset);
  const std::string_view lead = begin > lineStart ? kEllipsis : std::string_view();
  std::string marker(lead.empty() ? 0 : 1, ' ');
  for (const char byte : text.substr(begin, offset - begin)) marker += byte == '\t' ? '\t' : ' ';
  VELMOR_LOG_ERROR(Format) << "Failed to parse JSON string, error on line " << line << " character "
                           << offset - lineStart + 1 << ": " << rapidjson::GetParseError_En(result.Code()) << '\n'
                           << lead << text.substr(begin, offset - begin)
                           << ShortenForLog(text.substr(offset, lineEnd - offset), kQuotedBytes) << '\n'
                           << marker << '^';
}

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

rapidjson::ParseResult ParseJsonText(rapidjson::Document& document, std::string_view text) {
  TextGenerator generator(text);
  document.Populate(generator);
  return generator.Result();
}

rapidjson::ParseResult ParseJson(rapidjson::Document& document, std::string_view text) {
  const rapidjson::ParseResult result = ParseJsonText(document, text);
  if (result.IsError()) LogParseError(text, result);
  return result;
}

std::string ShortenForLog(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  return std::string(text.substr(0, CharacterStart(text, limit, 0))).append(kEllipsis);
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
