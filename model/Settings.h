#pragma once

#include <string>
#include <vector>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

class AssetListViewColumn;

// The user's preferences as typed values with defaults, the asset-list columns and the
// onboarding state. The group only holds them and relays two requests; the engine's settings
// controller loads and saves them.
class Settings : public data::DataGroup {
 public:
  Settings();
  ~Settings() override;

  // The "assetListViewColumn" children in child order.
  std::vector<AssetListViewColumn*> GetAssetListViewColumns() const;

  // Puts the path first in "RecentProjectPaths", dropping its earlier entry or, for a new
  // path, the oldest entries beyond the newest 19; the list never holds a path twice.
  void AddRecentProjectPath(const std::string& path);
  // The quantization step of "QuantizeSize" ("1/n") in ticks: 4 / n beats. A text that does
  // not give a positive finite step logs a WARNING and gives 240 (a sixteenth); never throws.
  double GetQuantizeSizeInTicks() const;

  // Fired by "SaveSettings", skipping the subscriptions of the command's caller.
  data::CallbackHandleList<> SaveSettingsRequested;
  // Fired by "EnableSecondaryAudioOutput" with its "enable" parameter.
  data::CallbackHandleList<bool> SecondaryAudioOutputRequested;

 private:
  void AddValues();
  data::CommandResponse HandleEnableSecondaryAudioOutput(const data::DataCommand& command,
                                                         const data::CallerID& caller);
  data::CommandResponse HandleSaveSettings(const data::DataCommand& command, const data::CallerID& caller);
};

}  // namespace velmor::tidewheel::model
