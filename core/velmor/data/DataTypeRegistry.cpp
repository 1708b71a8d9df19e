#include "velmor/data/DataTypeRegistry.h"

#include <cmath>
#include <utility>
#include <vector>

#include "velmor/data/DataValueTypes.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"

namespace velmor::data {
namespace {

using Allocator = rapidjson::Value::AllocatorType;

using format::ThrowUserFileException;

[[noreturn]] void BadJsonType() { ThrowUserFileException("Bad JSON value type", 0); }

// The plain conversions of each element type, T to JSON and JSON to T.

rapidjson::Value WriteJson(bool value, Allocator&) { return rapidjson::Value(value); }
rapidjson::Value WriteJson(double value, Allocator&) { return rapidjson::Value(value); }
rapidjson::Value WriteJson(int value, Allocator&) { return rapidjson::Value(value); }
rapidjson::Value WriteJson(unsigned int value, Allocator&) { return rapidjson::Value(value); }

rapidjson::Value WriteJson(const std::string& value, Allocator& allocator) { return MakeJsonString(value, allocator); }

// "#aarrggbb"; channels are clamped to 0..1 (NaN as 0), so that the text always reads back.
rapidjson::Value WriteJson(const Color& color, Allocator& allocator) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[10] = "#";
  int position = 1;
  for (const double channel : {color.alpha, color.red, color.green, color.blue}) {
    const double clamped = std::isnan(channel) ? 0.0 : std::fmin(std::fmax(channel, 0.0), 1.0);
    const int byte = static_cast<int>(clamped * 255.0 + 0.5);
    text[position++] = kDigits[byte >> 4];
    text[position++] = kDigits[byte & 15];
  }
  return rapidjson::Value(text, 9, allocator);
}

rapidjson::Value WriteJson(const std::pair<double, double>& pair, Allocator& allocator) {
  rapidjson::Value array(rapidjson::kArrayType);
  array.PushBack(pair.first, allocator).PushBack(pair.second, allocator);
  return array;
}

void ReadJson(const rapidjson::Value& json, bool& value) {
  if (!json.IsBool()) BadJsonType();
  value = json.GetBool();
}

void ReadJson(const rapidjson::Value& json, double& value) {
  if (!json.IsNumber()) BadJsonType();
  value = json.GetDouble();
}

void ReadJson(const rapidjson::Value& json, int& value) {
  if (!json.IsInt()) BadJsonType();
  value = json.GetInt();
}

void ReadJson(const rapidjson::Value& json, unsigned int& value) {
  if (!json.IsUint()) BadJsonType();
  value = json.GetUint();
}

void ReadJson(const rapidjson::Value& json, std::string& value) {
  if (!json.IsString()) BadJsonType();
  value = json.GetString();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void ReadJson(const rapidjson::Value& json, Color& value) {
  if (!json.IsString()) BadJsonType();
  const std::string_view text(json.GetString(), json.GetStringLength());
  double channels[4];
  bool valid = text.size() == 9 && text[0] == '#';
  for (int i = 0; valid && i < 4; ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    valid = high >= 0 && low >= 0;
    channels[i] = (high * 16 + low) / 255.0;
  }
  if (!valid) ThrowUserFileException("Invalid color \"" + std::string(text) + "\" - #aarrggbb expected", 0);
  value = Color{channels[1], channels[2], channels[3], channels[0]};
}

void ReadJson(const rapidjson::Value& json, std::pair<double, double>& pair) {
  if (!json.IsArray()) BadJsonType();
  if (json.Size() != 2) ThrowUserFileException("Bad JSON value array size", 0);
  ReadJson(json[0], pair.first);
  ReadJson(json[1], pair.second);
}

template <typename T>
rapidjson::Value WriteJson(const std::vector<T>& list, Allocator& allocator) {
  rapidjson::Value array(rapidjson::kArrayType);
  array.Reserve(static_cast<rapidjson::SizeType>(list.size()), allocator);
  for (std::size_t i = 0; i < list.size(); ++i) array.PushBack(WriteJson(T(list[i]), allocator), allocator);
  return array;
}

// Stops at the first bad element, before the list is touched.
template <typename T>
void ReadJson(const rapidjson::Value& json, std::vector<T>& list) {
  if (!json.IsArray()) BadJsonType();
  std::vector<T> read;
  read.reserve(json.Size());
  for (const rapidjson::Value& element : json.GetArray()) {
    T converted{};
    ReadJson(element, converted);
    read.push_back(std::move(converted));
  }
  list = std::move(read);
}

// The pair of a value type, refusing data values of other types.
template <typename T>
void RegisterBuiltIn(DataTypeRegistry& registry, const char* specifier) {
  registry.Register(
      specifier,
      [](const DataValueBase& value, Allocator& allocator) {
        const auto* typed = dynamic_cast<const DataValue<T>*>(&value);
        if (typed == nullptr) ThrowUserFileException("Bad data value type", 1);
        return WriteJson(typed->Get(), allocator);
      },
      [](DataValueBase& value, const rapidjson::Value& json) {
        auto* typed = dynamic_cast<DataValue<T>*>(&value);
        if (typed == nullptr) ThrowUserFileException("Bad data value type", 1);
        T converted{};
        ReadJson(json, converted);
        const CallerID caller;
        typed->Set(std::move(converted), &caller);
      });
}

}  // namespace

void DataTypeRegistry::RegisterBuiltInTypes() {
  RegisterBuiltIn<bool>(*this, "bool");
  RegisterBuiltIn<double>(*this, "double");
  RegisterBuiltIn<int>(*this, "int");
  RegisterBuiltIn<unsigned int>(*this, "uint");
  RegisterBuiltIn<std::string>(*this, "string");
  RegisterBuiltIn<Color>(*this, "color");
  RegisterBuiltIn<std::vector<bool>>(*this, "vector<bool>");
  RegisterBuiltIn<std::vector<double>>(*this, "vector<double>");
  // Three closing brackets: the user files name it so.
  RegisterBuiltIn<std::vector<std::pair<double, double>>>(*this, "vector<pair<double,double>>>");
  RegisterBuiltIn<std::vector<int>>(*this, "vector<int>");
  RegisterBuiltIn<std::vector<unsigned int>>(*this, "vector<uint>");
  RegisterBuiltIn<std::vector<std::string>>(*this, "vector<string>");
  RegisterBuiltIn<std::vector<Color>>(*this, "vector<color>");
}

void DataTypeRegistry::Register(const std::string& specifier, ToJsonConversion toJson, FromJsonConversion fromJson) {
  conversions_.try_emplace(specifier, Conversions{std::move(toJson), std::move(fromJson)});
}

rapidjson::Value DataTypeRegistry::ToJson(const std::string& specifier, const DataValueBase& value,
                                          rapidjson::Value::AllocatorType& allocator) const {
  return Find(specifier).toJson(value, allocator);
}

void DataTypeRegistry::FromJson(const std::string& specifier, DataValueBase& value,
                                const rapidjson::Value& json) const {
  Find(specifier).fromJson(value, json);
}

const DataTypeRegistry::Conversions& DataTypeRegistry::Find(const std::string& specifier) const {
  const auto found = conversions_.find(specifier);
  if (found == conversions_.end()) {
    ThrowUserFileException("No type registered for data type specifier \"" + specifier + "\"", 2);
  }
  return found->second;
}

}  // namespace velmor::data
