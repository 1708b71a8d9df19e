#pragma once

#include <string>

#include "velmor/data/DataConnection.h"

namespace velmor::tidewheel {

namespace model {
class Application;
class Settings;
}  // namespace model

// Crash reporting of the running program. Once started, a crash leaves a report in the data
// directory's "/Reports" folder labelled with the product, the version and the installation
// identifier, and the folder's stored upload switch follows the user's setting "SendUsageData"
// of the application's settings group (the last one present, replaced groups included). There
// is no uploader: the switch is only stored. Owned by the program's main, which destroys it
// before the model; everything runs on the main thread.
class CrashMonitor : public data::DataConnection {
 public:
  // Where reports would be uploaded; kept as a setting for an uploader to come.
  static constexpr const char* kDefaultUploadEndpoint = "https://crash-reports.velmor-duvire.invalid/submit";

  // Stores the texts and the group (not owned, must outlive the connection); nothing else
  // happens. `dataDirectory` is the program's data directory, empty when there is none.
  CrashMonitor(std::string productName, std::string version, std::string installationId,
               model::Application& application, std::string dataDirectory,
               std::string uploadEndpoint = kDefaultUploadEndpoint);
  // Drops the subscriptions first. An installed crash handler stays for the rest of the process.
  ~CrashMonitor() override;

  // Follows the settings groups of the application group: the value of each present or
  // inserted one is stored at once, and applied when the handler has started.
  void Connect() override;

  // Starts crash reporting once; later calls do nothing. Creates "<data dir>/Reports", prepares
  // the report file and its annotations, installs the handler (once per process) and stores the
  // upload switch from the last value seen. Without a data directory there are no crash reports
  // and one ERROR says so.
  void StartHandler();

  // Stores the upload switch in "<data dir>/Reports/settings", written atomically: enabling also
  // resets the last upload attempt. A write failure is logged by the writer; the next change
  // writes again. Nothing without a data directory.
  void SetUploadsEnabled(bool enabled);

  const std::string& UploadEndpoint() const { return uploadEndpoint_; }

 private:
  void FollowSettings(model::Settings& settings);
  void ApplyUploadsEnabled(bool enabled);
  std::string ReportsFolder() const;

  std::string productName_;
  std::string version_;
  std::string installationId_;
  model::Application& application_;
  std::string dataDirectory_;
  std::string uploadEndpoint_;
  bool started_ = false;
  bool uploadsEnabled_ = false;
};

}  // namespace velmor::tidewheel
