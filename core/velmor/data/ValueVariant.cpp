#include "velmor/data/ValueVariant.h"

#include <cmath>
#include <type_traits>

#include "velmor/data/SmallJsonDocument.h"

namespace velmor::data {

namespace {

template <typename T, typename IsKind, typename Read>
ValueVariant ArrayOf(const rapidjson::Value& array, IsKind isKind, Read read) {
  std::vector<T> list;
  for (const auto& element : array.GetArray()) {
    if (isKind(element)) {
      list.push_back(read(element));
    }
  }
  return list;
}

ValueVariant ArrayToVariant(const rapidjson::Value& array) {
  if (array.Empty()) {
    return empty_vector{};
  }
  const rapidjson::Value& first = array[0];
  if (first.IsDouble()) {
    return ArrayOf<double>(array, [](const auto& v) { return v.IsDouble(); }, [](const auto& v) { return v.GetDouble(); });
  }
  if (first.IsInt()) {
    return ArrayOf<int>(array, [](const auto& v) { return v.IsInt(); }, [](const auto& v) { return v.GetInt(); });
  }
  if (first.IsBool()) {
    return ArrayOf<bool>(array, [](const auto& v) { return v.IsBool(); }, [](const auto& v) { return v.GetBool(); });
  }
  if (first.IsString()) {
    return ArrayOf<std::string>(array, [](const auto& v) { return v.IsString(); }, JsonStringText);
  }
  return {};
}

template <typename T>
rapidjson::Value ListToJson(const std::vector<T>& list, rapidjson::Value::AllocatorType& allocator) {
  rapidjson::Value array(rapidjson::kArrayType);
  for (const auto& element : list) {
    if constexpr (std::is_same_v<T, std::string>) {
      array.PushBack(MakeJsonString(element, allocator), allocator);
    } else if constexpr (std::is_floating_point_v<T>) {
      array.PushBack(std::isfinite(element) ? rapidjson::Value(element) : rapidjson::Value(), allocator);
    } else {
      array.PushBack(rapidjson::Value(static_cast<T>(element)), allocator);
    }
  }
  return array;
}

}  // namespace

ValueVariant JsonToVariant(const rapidjson::Value& json) {
  if (json.IsBool()) {
    return json.GetBool();
  }
  if (json.IsInt()) {
    return json.GetInt();
  }
  if (json.IsUint()) {
    return json.GetUint();
  }
  if (json.IsDouble()) {
    return json.GetDouble();
  }
  if (json.IsString()) {
    return JsonStringText(json);
  }
  if (json.IsArray()) {
    return ArrayToVariant(json);
  }
  return {};
}

rapidjson::Value VariantToJson(const ValueVariant& variant, rapidjson::Value::AllocatorType& allocator) {
  if (const auto* value = variant.Get<bool>()) return rapidjson::Value(*value);
  if (const auto* value = variant.Get<int>()) return rapidjson::Value(*value);
  if (const auto* value = variant.Get<unsigned int>()) return rapidjson::Value(*value);
  // JSON has no NaN or infinity; written, they would cut the text short.
  if (const auto* value = variant.Get<double>()) {
    return std::isfinite(*value) ? rapidjson::Value(*value) : rapidjson::Value();
  }
  if (const auto* value = variant.Get<std::string>()) return MakeJsonString(*value, allocator);
  if (const auto* value = variant.Get<velmor::Color>()) return MakeJsonString("#" + value->ToHexString(), allocator);
  if (variant.Is<empty_vector>()) return rapidjson::Value(rapidjson::kArrayType);
  if (const auto* value = variant.Get<std::vector<bool>>()) return ListToJson(*value, allocator);
  if (const auto* value = variant.Get<std::vector<int>>()) return ListToJson(*value, allocator);
  if (const auto* value = variant.Get<std::vector<double>>()) return ListToJson(*value, allocator);
  if (const auto* value = variant.Get<std::vector<std::string>>()) return ListToJson(*value, allocator);
  return rapidjson::Value();
}

bool VariantEquals(const ValueVariant& a, const ValueVariant& b) {
  if (a.IsUndefined() || a.Is<empty_vector>()) return false;
  return a == b;
}

}  // namespace velmor::data
