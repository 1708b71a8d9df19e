#include "view/DeveloperSettings.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "velmor/data/JsonText.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/filesystem/SmallFile.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::view {
namespace {

// A developer settings file holds a few dozen short entries; anything far larger is not one, and
// reading it whole must not cost the start-up its memory.
constexpr std::size_t kMaximumFileBytes = 1024 * 1024;

// The file's text; none when there is no file. A file that cannot be read whole, or is too
// large, gives the empty text, which then fails to parse.
std::optional<std::string> ReadSettingsText(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) && !error) return std::nullopt;
  return filesystem::ReadSmallFile(path, kMaximumFileBytes).value_or(std::string());
}

void WarnKeptDefault(std::string_view kind, const char* key) {
  VELMOR_LOG_WARNING(Application) << "A non-" << kind << " value was assigned to '" << key
                                  << "' in the developer settings file, default value kept.";
}

void Read(const rapidjson::Value& value, const char* key, std::string& member) {
  if (!value.IsString()) return WarnKeptDefault("string", key);
  member = data::JsonStringText(value);
}

void Read(const rapidjson::Value& value, const char* key, bool& member) {
  if (!value.IsBool()) return WarnKeptDefault("boolean", key);
  member = value.GetBool();
}

// Only a number written without fraction or exponent that fits 32 bits is an int to the parser:
// 12.0 and 1e3 are doubles to it.
void Read(const rapidjson::Value& value, const char* key, std::int32_t& member) {
  if (!value.IsInt()) return WarnKeptDefault("integer", key);
  member = value.GetInt();
}

void Read(const rapidjson::Value& value, const char* key, std::vector<std::string>& member) {
  if (!value.IsArray()) return WarnKeptDefault("array", key);
  std::vector<std::string> texts;
  for (rapidjson::SizeType index = 0; index < value.Size(); ++index) {
    if (value[index].IsString()) {
      texts.push_back(data::JsonStringText(value[index]));
    } else {
      VELMOR_LOG_WARNING(Application) << "A non-string value was entered at '" << key << "[" << index
                                      << "]'. That value has been omitted.";
    }
  }
  member = std::move(texts);
}

}  // namespace

DeveloperSettings::DeveloperSettings(const std::string& path) {
  const std::optional<std::string> text = ReadSettingsText(path);
  if (!text) return;
  rapidjson::Document document;
  if (data::ParseJsonText(document, *text).IsError()) {
    VELMOR_LOG_WARNING(Application)
        << "A developer settings file is present, but has an invalid format and could not be parsed.";
    return;
  }
  if (!document.IsObject()) {
    VELMOR_LOG_WARNING(Application) << "A developer settings file is present, but is not a JSON object.";
    return;
  }
  using Member = std::variant<std::string*, bool*, std::int32_t*, std::vector<std::string>*>;
  const std::pair<const char*, Member> members[] = {
      {"main_view", &mainView_},
      {"application_resources", &applicationResources_},
      {"verbose_logging_channels", &verboseLoggingChannels_},
      {"enable_audio_metrics_display", &enableAudioMetricsDisplay_},
      {"enable_create_instrument", &enableCreateInstrument_},
      {"enable_save_deck_preset_with_samples", &enableSaveDeckPresetWithSamples_},
      {"enable_effect_parameter_view", &enableEffectParameterView_},
      {"enable_record_button", &enableRecordButton_},
      {"enable_transpose_display", &enableTransposeDisplay_},
      {"enable_glissovane_button", &enableGlissovaneButton_},
      {"library_seconds_until_first_backup", &librarySecondsUntilFirstBackup_},
      {"use_qt_auto_scaling", &useQtAutoScaling_},
      {"export_using_soundcard_settings", &exportUsingSoundcardSettings_},
      {"retrieve_dynamic_notifications", &retrieveDynamicNotifications_},
      {"notification_base_url", &notificationBaseUrl_},
      {"video_onboarding_test_window_uri", &videoOnboardingTestWindowUri_},
      {"enable_test_audio_devices", &enableTestAudioDevices_},
      {"audio_cache_store_size_limit_in_mb", &audioCacheStoreSizeLimitInMb_},
      {"analytics_tracking_id", &analyticsTrackingId_},
      {"analytics_collection_host", &analyticsCollectionHost_},
  };
  for (const auto& [key, member] : members) {
    const auto found = document.FindMember(key);
    if (found == document.MemberEnd()) continue;
    std::visit([&found, key = key](auto* target) { Read(found->value, key, *target); }, member);
  }
  VELMOR_LOG_INFO(Application) << "A developer settings file is being used.";
}

}  // namespace velmor::tidewheel::view
