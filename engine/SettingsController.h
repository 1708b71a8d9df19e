#pragma once

#include <memory>
#include <string>

#include "velmor/data/DataConnection.h"

namespace velmor::data {
class Data;
class DataResources;
class DataValueBase;
}  // namespace velmor::data
namespace velmor::format {
class SettingsFile;
class UserFileSchema;
}  // namespace velmor::format
namespace velmor::tidewheel::model {
class Application;
class Onboarding;
class OnboardingUser;
class Settings;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel::engine {

class UsageDataOptOut;

// Keeps the application's "settings" group and "settings.json" of the data directory in step.
// It replaces the group by one read from the file (or the defaults) when it connects, then
// rewrites the whole file at once on every change of a settings value or of an onboarding
// tour's State, and on every "SaveSettings" command; changes it makes itself, and those seen
// while it attaches, save nothing. It also applies "SendUsageData" to the analytics opt-out.
//
// The engine makes it before the project controller and owns it. Main thread only. The
// application group, schema, migration scripts and opt-out are not owned and must outlive it;
// it must go before the application group does.
class SettingsController final : public data::DataConnection {
 public:
  // Loads the settings and attaches to the new group.
  SettingsController(model::Application& application, format::UserFileSchema& schema,
                     data::DataResources& migrationScripts, UsageDataOptOut& usageDataOptOut);
  ~SettingsController() override;

  // Drops every subscription, replaces the settings group from the file without saving the
  // current one, and attaches to the new group.
  void Connect() override;
  // Drops every subscription; the settings group stays in the model.
  void Disconnect() override;

  // Writes the current settings group over the file; failures are logged.
  void Save();

  // The content folder below a Music folder: "<music>/Velmor Duvire/Content/" with forward
  // slashes; empty for an empty Music folder, never a folder at the file-system root.
  static std::string MakeContentFolderPath(const std::string& musicFolder);

 private:
  // Replaces the settings group, under undo suspension and this controller's caller identity.
  void Load();
  // The group from the file of the data directory; the defaults when there is none.
  std::unique_ptr<model::Settings> ReadSettings();
  // An empty ContentFolder becomes the Music folder's content folder, which is created.
  void SetDefaultContentFolder(model::Settings& settings);
  // The settings file in the data directory, made anew only when that directory moved.
  format::SettingsFile& FileIn(const std::string& dataDirectory);

  void ObserveSettings(model::Settings& settings, bool inserted);
  void ObserveOnboarding(model::Onboarding& onboarding);
  void ObserveUser(model::OnboardingUser& user);
  // Saves on every later change of the value not made by this controller; filed under `owner`.
  void SaveOnChange(const data::Data& owner, data::DataValueBase& value);
  // Drops the subscriptions filed under the group and everything below it: a removal under
  // this controller's own identity is not reported to it.
  void ReleaseTree(const data::DataGroup& group);

  model::Application& application_;
  format::UserFileSchema& schema_;
  data::DataResources& migrationScripts_;
  UsageDataOptOut& usageDataOptOut_;
  std::unique_ptr<format::SettingsFile> file_;
  // Set while subscriptions are being made: their first call must not save.
  bool subscribing_ = false;
};

}  // namespace velmor::tidewheel::engine
