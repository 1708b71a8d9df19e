#include "velmor/data/DataCommand.h"

#include <algorithm>
#include <sstream>

#include <rapidjson/error/en.h>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerialization.h"
#include "velmor/data/JsonText.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

namespace {

const std::string kInvalidText = "INVALID";
constexpr std::size_t kWholeTextLimit = 64;
constexpr std::size_t kSnippetLead = 32;

// Whether the text parsed into the document as an object; false after an ERROR line otherwise.
bool ParseObject(SmallJsonDocument& document, std::string_view text) {
  const rapidjson::ParseResult result = ParseJsonText(document.Get(), text);
  if (!result.IsError() && document.Get().IsObject()) return true;
  ReportJsonParseError(result, text);
  return false;
}

// The first member of that name, compared byte for byte.
template <typename Object>
auto FindMember(Object& object, std::string_view name) -> decltype(&object.MemberBegin()->value) {
  const rapidjson::Value key(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
  const auto member = object.FindMember(key);
  return member == object.MemberEnd() ? nullptr : &member->value;
}

}  // namespace

DataCommand::DataCommand(std::string name, std::int32_t id, std::string objectType)
    : name_(std::move(name)), id_(id), addressType_(AddressType::Id), objectType_(std::move(objectType)) {}

DataCommand::DataCommand(std::string name, std::string endpoint, std::string objectType)
    : name_(std::move(name)),
      endpoint_(std::move(endpoint)),
      addressType_(AddressType::Endpoint),
      objectType_(std::move(objectType)) {}

DataCommand::DataCommand(std::string_view jsonText)
    : name_(kInvalidText), endpoint_(kInvalidText), addressType_(AddressType::Invalid), objectType_(kInvalidText) {
  valid_ = ReadJson(jsonText);
}

bool DataCommand::ReadJson(std::string_view jsonText) {
  SmallJsonDocument document;
  if (!ParseObject(document, jsonText)) return false;
  const auto& root = document.Get();
  const auto name = root.FindMember("name");
  const auto id = root.FindMember("id");
  const auto endpoint = root.FindMember("endpoint");
  const auto parameters = root.FindMember("parameters");
  const bool hasId = id != root.MemberEnd();
  const bool hasEndpoint = endpoint != root.MemberEnd();
  if (name == root.MemberEnd() || parameters == root.MemberEnd() || hasId == hasEndpoint) {
    VELMOR_LOG_ERROR(Data) << "Invalid command data";
    return false;
  }
  if (!parameters->value.IsObject()) {
    VELMOR_LOG_ERROR(Data) << "Could not find a parameters object in the serialized data!";
    return false;
  }
  if (!name->value.IsString()) {
    VELMOR_LOG_ERROR(Data) << "Could not find a command name in the serialized data!";
    return false;
  }
  if (hasId && !id->value.IsInt()) {
    VELMOR_LOG_ERROR(Data) << "Could not find an ID in the serialized data!";
    return false;
  }
  if (hasEndpoint && !endpoint->value.IsString()) {
    VELMOR_LOG_ERROR(Data) << "Could not find an endpoint in the serialized data!";
    return false;
  }
  // Copying, logging and forwarding the parameters recurse through them.
  if (IsNestedDeeperThan(parameters->value, kMaximumJsonNesting)) {
    VELMOR_LOG_ERROR(Data) << "The parameters are nested too deeply";
    return false;
  }
  name_ = JsonStringText(name->value);
  if (hasId) {
    id_ = id->value.GetInt();
    addressType_ = AddressType::Id;
  } else {
    endpoint_ = JsonStringText(endpoint->value);
    addressType_ = AddressType::Endpoint;
  }
  parameters_.Get().CopyFrom(parameters->value, parameters_.GetAllocator());
  if (const auto* objectType = FindParameter("object_type"); objectType != nullptr && objectType->IsString()) {
    objectType_ = JsonStringText(*objectType);
  }
  return true;
}

std::int32_t DataCommand::GetId() const {
  if (addressType_ != AddressType::Id) {
    VELMOR_LOG_ERROR(Data) << "The address type is not an ID!";
  }
  return id_;
}

std::string DataCommand::ToJson() const {
  SmallJsonDocument document;
  auto& root = document.Get();
  auto& allocator = document.GetAllocator();
  if (addressType_ == AddressType::Id) {
    root.AddMember("id", rapidjson::Value(id_), allocator);
  } else if (addressType_ == AddressType::Endpoint) {
    root.AddMember("endpoint", MakeJsonString(endpoint_, allocator), allocator);
  } else {
    VELMOR_LOG_ERROR(Data) << "Unknown address type";
  }
  root.AddMember("object_type", MakeJsonString(objectType_, allocator), allocator);
  root.AddMember("name", MakeJsonString(name_, allocator), allocator);
  root.AddMember("parameters", rapidjson::Value(parameters_.Get(), allocator), allocator);
  return WriteCompactJson(root);
}

std::string DataCommand::GetParametersString() const { return WriteCompactJson(parameters_.Get()); }

const rapidjson::Value* DataCommand::FindParameter(std::string_view name) const {
  return FindMember(parameters_.Get(), name);
}

rapidjson::Value* DataCommand::FindParameter(std::string_view name) { return FindMember(parameters_.Get(), name); }

void DataCommand::AddParameter(std::string_view name, const ValueVariant& value) {
  auto& allocator = parameters_.GetAllocator();
  rapidjson::Value json = VariantToJson(value, allocator);
  if (auto* existing = FindParameter(name)) {
    *existing = std::move(json);
    return;
  }
  parameters_.Get().AddMember(MakeJsonString(name, allocator), json, allocator);
}

void DataCommand::AddGroupParameter(std::string_view name, const DataGroup& group,
                                    const DataGroupSerialization& serialization) {
  AddParameter(name, serialization.Serialize(group));
}

ValueVariant DataCommand::GetParameter(std::string_view name) const {
  const auto* value = FindParameter(name);
  return value == nullptr ? ValueVariant() : JsonToVariant(*value);
}

bool DataCommand::HasParameter(std::string_view name) const { return FindParameter(name) != nullptr; }

namespace {

// Reads a member of one JSON kind into the output; false and the output untouched otherwise.
template <typename T, typename IsKind, typename Read>
bool ReadScalar(const rapidjson::Value* value, T& output, IsKind isKind, Read read) {
  if (value == nullptr || !isKind(*value)) return false;
  output = read(*value);
  return true;
}

// Appends the array's elements of the list's kind (others are skipped).
template <typename T, typename IsKind, typename Read>
bool ReadList(const rapidjson::Value* value, std::vector<T>& output, IsKind isKind, Read read) {
  if (value == nullptr || !value->IsArray()) return false;
  for (const auto& element : value->GetArray()) {
    if (isKind(element)) output.push_back(read(element));
  }
  return true;
}

}  // namespace

template <>
bool DataCommand::GetParameter<std::string>(std::string_view name, std::string& output) const {
  return ReadScalar(FindParameter(name), output, [](const auto& v) { return v.IsString(); }, JsonStringText);
}

template <>
bool DataCommand::GetParameter<std::int32_t>(std::string_view name, std::int32_t& output) const {
  return ReadScalar(FindParameter(name), output, [](const auto& v) { return v.IsInt(); },
                    [](const auto& v) { return v.GetInt(); });
}

template <>
bool DataCommand::GetParameter<std::uint32_t>(std::string_view name, std::uint32_t& output) const {
  return ReadScalar(FindParameter(name), output, [](const auto& v) { return v.IsUint(); },
                    [](const auto& v) { return v.GetUint(); });
}

template <>
bool DataCommand::GetParameter<double>(std::string_view name, double& output) const {
  return ReadScalar(FindParameter(name), output, [](const auto& v) { return v.IsDouble() || v.IsInt(); },
                    [](const auto& v) { return v.GetDouble(); });
}

template <>
bool DataCommand::GetParameter<std::vector<std::string>>(std::string_view name,
                                                         std::vector<std::string>& output) const {
  return ReadList(FindParameter(name), output, [](const auto& v) { return v.IsString(); }, JsonStringText);
}

template <>
bool DataCommand::GetParameter<std::vector<std::int32_t>>(std::string_view name,
                                                          std::vector<std::int32_t>& output) const {
  return ReadList(FindParameter(name), output, [](const auto& v) { return v.IsInt(); },
                  [](const auto& v) { return v.GetInt(); });
}

std::unique_ptr<DataGroup> DataCommand::CreateGroupFromParameter(std::string_view name,
                                                                 const DataGroupSerialization& serialization,
                                                                 DataGroupFactory& factory) const {
  std::string text;
  if (!GetParameter(name, text)) {
    VELMOR_LOG_ERROR(Data) << "No data group with that parameter name!";
    return nullptr;
  }
  SmallJsonDocument document;
  if (!ParseObject(document, text)) return nullptr;
  const auto& root = document.Get();
  if (root.MemberCount() == 0) {
    VELMOR_LOG_ERROR(Data) << "No type field in data group properties!";
    return nullptr;
  }
  auto group = factory.Create(JsonStringText(root.MemberBegin()->name));
  if (!group) {
    VELMOR_LOG_ERROR(Data) << "Could not create a group of the given type!";
    return nullptr;
  }
  serialization.Deserialize(*group, text);
  return group;
}

void ReportJsonParseError(const rapidjson::ParseResult& result, std::string_view text) {
  const auto code = result.Code();
  const std::size_t offset = result.Offset();
  std::ostringstream line;
  line << "Could not parse json string. Error " << static_cast<int>(code) << ": " << rapidjson::GetParseError_En(code);
  if (text.size() <= kWholeTextLimit) {
    line << "\nJSON:\n" << text << "\nOffset: " << offset;
  } else {
    const std::size_t start = offset <= kSnippetLead ? 0 : offset - kSnippetLead;
    const std::string_view snippet = text.substr(std::min(start, text.size()), kWholeTextLimit);
    line << "\nPartial JSON:\n" << (start != 0 ? "...\n" : "") << snippet
         << (snippet.size() == kWholeTextLimit ? "\n..." : "") << "\nOffset in snippet : " << (offset - start);
  }
  VELMOR_LOG_ERROR(Data) << line.str();
}

}  // namespace velmor::data
