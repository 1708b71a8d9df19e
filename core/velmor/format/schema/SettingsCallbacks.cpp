#include "velmor/format/schema/SettingsCallbacks.h"

#include <memory>
#include <string>

#include "model/AssetListViewColumn.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/DataTypeRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/UserFileException.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using data::EndpointFormat;

constexpr const char* kAttributeKey = "asset_list_view_column_attribute";
constexpr const char* kColumnCountKey = "asset_list_view_column_count";
constexpr const char* kUserCountKey = "onboarding_user_count";
constexpr const char* kSequenceCountKey = "onboarding_sequence_count";
constexpr const char* kColumns = "assetListViewColumn";
constexpr const char* kOnboarding = "onboarding";
constexpr const char* kUsers = "onboardingUser";
constexpr const char* kSequences = "onboardingSequenceStatus";

[[noreturn]] void ThrowUnknownKey() { throw UserFileException(2); }

// The position an enclosing array bound, or -1 when it bound none.
int Bound(const EndpointFormat::Variables& variables, const char* name) {
  const auto found = variables.find(name);
  return found == variables.end() ? -1 : found->second;
}

data::DataGroup* FindUser(const model::Settings& settings, const EndpointFormat::Variables& variables) {
  const data::DataGroup* onboarding = settings.GetChild(kOnboarding, 0);
  return onboarding == nullptr ? nullptr : onboarding->GetChild(kUsers, Bound(variables, "onboarding_user_index"));
}

template <typename Child>
void AppendChildren(data::DataGroup& parent, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) parent.AddChild(std::make_unique<Child>());
}

// A column for the attribute the file names, unless the group has one for it already.
void ReadColumnAttribute(model::Settings& settings, const data::DataTypeRegistry& formats,
                         const rapidjson::Value& json) {
  auto column = std::make_unique<model::AssetListViewColumn>();
  formats.FromJson("asset_attribute", column->Attribute(), json);
  for (const model::AssetListViewColumn* known : settings.GetAssetListViewColumns()) {
    if (known->Attribute().Get() == column->Attribute().Get()) return;
  }
  settings.AddChild(std::move(column));
}

// A fresh onboarding group holding `count` users, in place of the one the group had.
void ReplaceOnboarding(model::Settings& settings, std::int32_t count) {
  if (data::DataGroup* old = settings.GetChild(kOnboarding, 0)) settings.RemoveChild(old, nullptr);
  data::DataGroup* onboarding = settings.AddChild(std::make_unique<model::Onboarding>());
  if (onboarding != nullptr) AppendChildren<model::OnboardingUser>(*onboarding, count);
}

void ReadArrayLength(model::Settings& settings, const std::string& key, std::int32_t count,
                     const EndpointFormat::Variables& variables) {
  if (count <= 0) return;
  if (key == kUserCountKey) {
    ReplaceOnboarding(settings, count);
  } else if (key == kSequenceCountKey) {
    if (data::DataGroup* user = FindUser(settings, variables)) {
      AppendChildren<model::OnboardingSequenceStatus>(*user, count);
    }
  }
}

std::optional<rapidjson::Value> WriteColumnAttribute(const model::Settings& settings,
                                                     const data::DataTypeRegistry& formats,
                                                     rapidjson::Value::AllocatorType& allocator,
                                                     const EndpointFormat::Variables& variables) {
  const int index = Bound(variables, "column_index");
  const auto* column = settings.GetTypedChild<model::AssetListViewColumn>(kColumns, index);
  if (column == nullptr) ThrowUserFileException("No asset list column at index " + std::to_string(index), 1);
  return formats.ToJson("asset_attribute", column->Attribute(), allocator);
}

std::int32_t WriteArrayLength(const model::Settings& settings, const std::string& key,
                              const EndpointFormat::Variables& variables) {
  if (key == kColumnCountKey) return static_cast<std::int32_t>(settings.GetChildCount(kColumns));
  if (key == kUserCountKey) {
    const data::DataGroup* onboarding = settings.GetChild(kOnboarding, 0);
    return onboarding == nullptr ? 0 : static_cast<std::int32_t>(onboarding->GetChildCount(kUsers));
  }
  if (key == kSequenceCountKey) {
    const data::DataGroup* user = FindUser(settings, variables);
    return user == nullptr ? 0 : static_cast<std::int32_t>(user->GetChildCount(kSequences));
  }
  ThrowUnknownKey();
}

}  // namespace

SettingsCallbacks MakeSettingsCallbacks(model::Settings& settings, const data::DataTypeRegistry& formats) {
  SettingsCallbacks callbacks;
  callbacks.readValue = [&settings, &formats](const std::string& key, const rapidjson::Value& json,
                                              const EndpointFormat::Variables&) {
    if (key != kAttributeKey) ThrowUnknownKey();
    ReadColumnAttribute(settings, formats, json);
  };
  callbacks.readArrayLength = [&settings](const std::string& key, std::int32_t count,
                                          const EndpointFormat::Variables& variables) {
    ReadArrayLength(settings, key, count, variables);
  };
  callbacks.writeValue = [&settings, &formats](const std::string& key, rapidjson::Value::AllocatorType& allocator,
                                               const EndpointFormat::Variables& variables) {
    if (key != kAttributeKey) ThrowUnknownKey();
    return WriteColumnAttribute(settings, formats, allocator, variables);
  };
  callbacks.writeArrayLength = [&settings](const std::string& key, const EndpointFormat::Variables& variables) {
    return WriteArrayLength(settings, key, variables);
  };
  return callbacks;
}

}  // namespace velmor::format
