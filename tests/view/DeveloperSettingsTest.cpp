#include "view/DeveloperSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TestFolders.h"

namespace velmor::tidewheel::view {
namespace {

// The Application channel's lines in order, each as "W: text" or "I: text".
std::vector<std::string> ApplicationLines(const testing::LogCapture& capture) {
  const std::string prefix = "[" + logging::channel::Application.Name() + "] ";
  std::vector<std::string> lines;
  for (const testing::CapturedLine& line : capture.Lines()) {
    if (!line.text.starts_with(prefix)) continue;
    lines.push_back((line.severity == logging::Severity::Info ? "I: " : "W: ") + line.text.substr(prefix.size()));
  }
  return lines;
}

class DeveloperSettingsTest : public ::testing::Test {
 protected:
  // Reads a settings file holding the text; none writes no file at all.
  DeveloperSettings Read(const std::optional<std::string>& text) {
    const std::filesystem::path path = testing::MakeTestFolder("developer-settings") / "developer_settings.json";
    if (text) std::ofstream(path, std::ios::binary) << *text;
    return DeveloperSettings(path.string());
  }

  testing::LogCapture capture;
};

void ExpectDefaults(const DeveloperSettings& settings) {
  EXPECT_EQ(settings.MainView(), "");
  EXPECT_EQ(settings.ApplicationResources(), "");
  EXPECT_TRUE(settings.VerboseLoggingChannels().empty());
  EXPECT_FALSE(settings.EnableGlissovaneButton());
  EXPECT_EQ(settings.LibrarySecondsUntilFirstBackup(), 0);
  EXPECT_FALSE(settings.UseQtAutoScaling());
  EXPECT_TRUE(settings.RetrieveDynamicNotifications());
  EXPECT_FALSE(settings.EnableTestAudioDevices());
  EXPECT_EQ(settings.AudioCacheStoreSizeLimitInMb(), -1);
  EXPECT_EQ(settings.AnalyticsTrackingId(), "UA-0000000-0");
  EXPECT_EQ(settings.AnalyticsCollectionHost(), "") << "no host: nothing leaves the machine";
}

TEST_F(DeveloperSettingsTest, FilesThatAreNotUsedKeepEveryDefault) {
  struct Case {
    std::optional<std::string> text;
    std::vector<std::string> lines;
  };
  const std::string invalid =
      "W: A developer settings file is present, but has an invalid format and could not be parsed.";
  const std::vector<Case> cases = {
      {std::nullopt, {}},
      {"", {invalid}},
      {"{\"use_qt_auto_scaling\": true", {invalid}},
      {"{} trailing", {invalid}},
      {"{\"main_view\": \"\xff\"}", {invalid}},           // not UTF-8
      {std::string(1024 * 1024, ' ') + "{}", {invalid}},  // far larger than any settings file
      {"[{\"use_qt_auto_scaling\": true}]", {"W: A developer settings file is present, but is not a JSON object."}},
      {"\"text\"", {"W: A developer settings file is present, but is not a JSON object."}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.text.value_or("(no file)").substr(0, 40));
    capture.Clear();
    ExpectDefaults(Read(entry.text));
    EXPECT_EQ(ApplicationLines(capture), entry.lines);
  }
}

TEST_F(DeveloperSettingsTest, EveryKeyIsReadFromAnObject) {
  const DeveloperSettings settings = Read(R"({
    "main_view": "Main.qml", "application_resources": "/tmp/resources",
    "verbose_logging_channels": ["Audio", "Engine"],
    "enable_audio_metrics_display": true, "enable_create_instrument": true,
    "enable_save_deck_preset_with_samples": true, "enable_effect_parameter_view": true,
    "enable_record_button": true, "enable_transpose_display": true, "enable_glissovane_button": true,
    "library_seconds_until_first_backup": 30, "use_qt_auto_scaling": true,
    "export_using_soundcard_settings": true, "retrieve_dynamic_notifications": false,
    "notification_base_url": "https://example.org/n", "video_onboarding_test_window_uri": "qrc:/video",
    "enable_test_audio_devices": true, "audio_cache_store_size_limit_in_mb": 0,
    "analytics_tracking_id": "UA-1-2", "analytics_collection_host": "collect.example.org", "unknown": [1]
  })");
  EXPECT_EQ(settings.MainView(), "Main.qml");
  EXPECT_EQ(settings.ApplicationResources(), "/tmp/resources");
  EXPECT_EQ(settings.VerboseLoggingChannels(), (std::vector<std::string>{"Audio", "Engine"}));
  EXPECT_TRUE(settings.EnableAudioMetricsDisplay());
  EXPECT_TRUE(settings.EnableCreateInstrument());
  EXPECT_TRUE(settings.EnableSaveDeckPresetWithSamples());
  EXPECT_TRUE(settings.EnableEffectParameterView());
  EXPECT_TRUE(settings.EnableRecordButton());
  EXPECT_TRUE(settings.EnableTransposeDisplay());
  EXPECT_TRUE(settings.EnableGlissovaneButton());
  EXPECT_EQ(settings.LibrarySecondsUntilFirstBackup(), 30);
  EXPECT_TRUE(settings.UseQtAutoScaling());
  EXPECT_TRUE(settings.ExportUsingSoundcardSettings());
  EXPECT_FALSE(settings.RetrieveDynamicNotifications());
  EXPECT_EQ(settings.NotificationBaseUrl(), "https://example.org/n");
  EXPECT_EQ(settings.VideoOnboardingTestWindowUri(), "qrc:/video");
  EXPECT_TRUE(settings.EnableTestAudioDevices());
  EXPECT_EQ(settings.AudioCacheStoreSizeLimitInMb(), 0);
  EXPECT_EQ(settings.AnalyticsTrackingId(), "UA-1-2");
  EXPECT_EQ(settings.AnalyticsCollectionHost(), "collect.example.org");
  EXPECT_EQ(ApplicationLines(capture), std::vector<std::string>{"I: A developer settings file is being used."});
}

TEST_F(DeveloperSettingsTest, AWronglyTypedValueKeepsItsDefaultWithAWarning) {
  struct Case {
    std::string text;
    std::string kind;
    std::string key;
  };
  const std::vector<Case> cases = {
      {R"({"main_view": 3})", "string", "main_view"},
      {R"({"retrieve_dynamic_notifications": "yes"})", "boolean", "retrieve_dynamic_notifications"},
      {R"({"enable_test_audio_devices": 1})", "boolean", "enable_test_audio_devices"},
      {R"({"library_seconds_until_first_backup": 12.5})", "integer", "library_seconds_until_first_backup"},
      {R"({"library_seconds_until_first_backup": 12.0})", "integer", "library_seconds_until_first_backup"},
      // Crashes the parser's full-precision number reading.
      {R"({"library_seconds_until_first_backup": 128.74836467836484838364836483643636483648e-336})", "integer",
       "library_seconds_until_first_backup"},
      {R"({"audio_cache_store_size_limit_in_mb": 1e3})", "integer", "audio_cache_store_size_limit_in_mb"},
      {R"({"audio_cache_store_size_limit_in_mb": 2147483648})", "integer", "audio_cache_store_size_limit_in_mb"},
      {R"({"verbose_logging_channels": "Audio"})", "array", "verbose_logging_channels"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.text);
    capture.Clear();
    ExpectDefaults(Read(entry.text));
    EXPECT_EQ(ApplicationLines(capture),
              (std::vector<std::string>{"W: A non-" + entry.kind + " value was assigned to '" + entry.key +
                                            "' in the developer settings file, default value kept.",
                                        "I: A developer settings file is being used."}));
  }
}

TEST_F(DeveloperSettingsTest, ListElementsThatAreNotTextsAreOmittedByIndex) {
  const DeveloperSettings settings =
      Read(R"({"verbose_logging_channels": ["Audio", 1, "NoSuchChannel", null], "use_qt_auto_scaling": true})");
  EXPECT_EQ(settings.VerboseLoggingChannels(), (std::vector<std::string>{"Audio", "NoSuchChannel"}));
  EXPECT_TRUE(settings.UseQtAutoScaling());
  EXPECT_EQ(ApplicationLines(capture),
            (std::vector<std::string>{
                "W: A non-string value was entered at 'verbose_logging_channels[1]'. That value has been omitted.",
                "W: A non-string value was entered at 'verbose_logging_channels[3]'. That value has been omitted.",
                "I: A developer settings file is being used."}));
}

TEST_F(DeveloperSettingsTest, TextsKeepEmbeddedNulCharacters) {
  const DeveloperSettings settings = Read(R"({"main_view": "a\u0000b"})");
  EXPECT_EQ(settings.MainView(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace velmor::tidewheel::view
