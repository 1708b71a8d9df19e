#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::tidewheel::view {

// The switches of the optional developer settings file ("developer_settings.json" in the data
// directory): feature switches for the interface, a few start-up overrides and the log channels
// whose verbose lines are wanted. Read once at construction and immutable afterwards, so any
// thread may read it once it is built. Never writes the file.
class DeveloperSettings {
 public:
  // Reads the file at `path` (UTF-8). A missing file leaves every default and logs nothing; a
  // file that cannot be read or parsed, or whose root is not an object, leaves every default
  // after a WARNING; a wrongly typed value keeps its default after a WARNING. Never throws.
  // Main thread.
  explicit DeveloperSettings(const std::string& path);

  const std::string& MainView() const { return mainView_; }
  const std::string& ApplicationResources() const { return applicationResources_; }
  const std::vector<std::string>& VerboseLoggingChannels() const { return verboseLoggingChannels_; }
  bool EnableAudioMetricsDisplay() const { return enableAudioMetricsDisplay_; }
  bool EnableCreateInstrument() const { return enableCreateInstrument_; }
  bool EnableSaveDeckPresetWithSamples() const { return enableSaveDeckPresetWithSamples_; }
  bool EnableEffectParameterView() const { return enableEffectParameterView_; }
  bool EnableRecordButton() const { return enableRecordButton_; }
  bool EnableTransposeDisplay() const { return enableTransposeDisplay_; }
  bool EnableGlissovaneButton() const { return enableGlissovaneButton_; }
  std::int32_t LibrarySecondsUntilFirstBackup() const { return librarySecondsUntilFirstBackup_; }
  bool UseQtAutoScaling() const { return useQtAutoScaling_; }
  bool ExportUsingSoundcardSettings() const { return exportUsingSoundcardSettings_; }
  bool RetrieveDynamicNotifications() const { return retrieveDynamicNotifications_; }
  const std::string& NotificationBaseUrl() const { return notificationBaseUrl_; }
  const std::string& VideoOnboardingTestWindowUri() const { return videoOnboardingTestWindowUri_; }
  bool EnableTestAudioDevices() const { return enableTestAudioDevices_; }
  std::int32_t AudioCacheStoreSizeLimitInMb() const { return audioCacheStoreSizeLimitInMb_; }
  // The property under which usage events are collected, and the host that collects them;
  // without a host the events wait in the local queue and nothing leaves the machine.
  const std::string& AnalyticsTrackingId() const { return analyticsTrackingId_; }
  const std::string& AnalyticsCollectionHost() const { return analyticsCollectionHost_; }

 private:
  // In the order of the file's keys, which is the order they are read in.
  std::string mainView_;
  std::string applicationResources_;
  std::vector<std::string> verboseLoggingChannels_;
  bool enableAudioMetricsDisplay_ = false;
  bool enableCreateInstrument_ = false;
  bool enableSaveDeckPresetWithSamples_ = false;
  bool enableEffectParameterView_ = false;
  bool enableRecordButton_ = false;
  bool enableTransposeDisplay_ = false;
  bool enableGlissovaneButton_ = false;
  std::int32_t librarySecondsUntilFirstBackup_ = 0;
  bool useQtAutoScaling_ = false;
  bool exportUsingSoundcardSettings_ = false;
  bool retrieveDynamicNotifications_ = true;
  std::string notificationBaseUrl_;
  std::string videoOnboardingTestWindowUri_;
  bool enableTestAudioDevices_ = false;
  // -1: the audio cache store's own default.
  std::int32_t audioCacheStoreSizeLimitInMb_ = -1;
  std::string analyticsTrackingId_ = "UA-0000000-0";
  std::string analyticsCollectionHost_;
};

}  // namespace velmor::tidewheel::view
