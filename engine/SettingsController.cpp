#include "engine/SettingsController.h"

#include <utility>

#include "engine/UsageDataOptOut.h"
#include "model/Application.h"
#include "model/Onboarding.h"
#include "model/Settings.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Folders.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/format/schema/SettingsFile.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel::engine {

SettingsController::SettingsController(model::Application& application, format::UserFileSchema& schema,
                                       data::DataResources& migrationScripts, UsageDataOptOut& usageDataOptOut)
    : application_(application),
      schema_(schema),
      migrationScripts_(migrationScripts),
      usageDataOptOut_(usageDataOptOut) {
  Connect();
}

SettingsController::~SettingsController() { Disconnect(); }

void SettingsController::Connect() {
  Disconnect();
  Load();
  ObserveChildren<model::Settings>(application_,
                                   [this](model::Settings& settings, bool present) { ObserveSettings(settings, present); });
}

void SettingsController::Disconnect() { ReleaseAllHandles(); }

std::string SettingsController::MakeContentFolderPath(const std::string& musicFolder) {
  if (musicFolder.empty()) return {};
  return filesystem::ToGenericPath(musicFolder + "/Velmor Duvire/Content/");
}

void SettingsController::Load() {
  const data::ActionList::ScopedSuspend suspend(
      application_.GetRegistry() != nullptr ? application_.GetRegistry()->GetActionList() : nullptr);
  if (model::Settings* old = application_.GetSettings()) {
    ReleaseTree(*old);
    application_.RemoveChild(old, &GetCallerId());
  }
  std::unique_ptr<model::Settings> settings = ReadSettings();
  SetDefaultContentFolder(*settings);
  application_.AddChildFromCaller(std::move(settings), &GetCallerId());
}

std::unique_ptr<model::Settings> SettingsController::ReadSettings() {
  const std::string dataDirectory = GetApplicationDataDirectory();
  if (dataDirectory.empty()) {
    VELMOR_LOG_ERROR(Engine) << "Could not get directory from which to load settings";
    return std::make_unique<model::Settings>();
  }
  return FileIn(dataDirectory).Read();
}

void SettingsController::SetDefaultContentFolder(model::Settings& settings) {
  auto* contentFolder = data::GetTypedValue<std::string>(settings, "ContentFolder");
  if (contentFolder == nullptr || !contentFolder->Get().empty()) return;
  const std::string path = MakeContentFolderPath(filesystem::GetKnownFolderPath(os::KnownFolder::Music));
  if (path.empty()) {
    // Never a content folder at the file-system root: the setting stays empty.
    VELMOR_LOG_ERROR(Engine) << "Could not get the Music folder in which to make the content folder";
    return;
  }
  filesystem::CreateDirectories(path);
  contentFolder->Set(path, &GetCallerId());
}

format::SettingsFile& SettingsController::FileIn(const std::string& dataDirectory) {
  const std::string path = dataDirectory + "/settings.json";
  if (!file_ || file_->GetPath() != path) {
    file_ = std::make_unique<format::SettingsFile>(schema_, migrationScripts_, path);
  }
  return *file_;
}

void SettingsController::Save() {
  model::Settings* settings = application_.GetSettings();
  if (settings == nullptr) {
    VELMOR_LOG_ERROR(Engine) << "Invalid settings object";
    return;
  }
  const std::string dataDirectory = GetApplicationDataDirectory();
  if (dataDirectory.empty()) {
    VELMOR_LOG_ERROR(Engine) << "Could not get directory in which to save settings";
    return;
  }
  // The file logs its own failures.
  static_cast<void>(FileIn(dataDirectory).Save(*settings));
}

void SettingsController::ObserveSettings(model::Settings& settings, bool inserted) {
  if (!inserted) return;
  KeepHandle(settings, settings.SaveSettingsRequested.Add([this] { Save(); }, &GetCallerId()));
  if (auto* sendUsageData = data::GetTypedValue<bool>(settings, "SendUsageData")) {
    // Called once at once, which applies the current value.
    KeepHandle(settings, sendUsageData->AddChangedCallback(
                             [this, sendUsageData] { usageDataOptOut_.SetDryRun(!sendUsageData->Get()); },
                             &GetCallerId()));
  }
  for (const auto& value : settings.GetValues()) SaveOnChange(settings, *value);
  ObserveChildren<model::Onboarding>(settings, [this](model::Onboarding& onboarding, bool present) {
    if (present) ObserveOnboarding(onboarding);
  });
}

void SettingsController::ObserveOnboarding(model::Onboarding& onboarding) {
  ObserveChildren<model::OnboardingUser>(onboarding, [this](model::OnboardingUser& user, bool present) {
    if (present) ObserveUser(user);
  });
}

void SettingsController::ObserveUser(model::OnboardingUser& user) {
  ObserveChildren<model::OnboardingSequenceStatus>(user, [this](model::OnboardingSequenceStatus& status, bool present) {
    if (present) SaveOnChange(status, status.State());
  });
}

void SettingsController::SaveOnChange(const data::Data& owner, data::DataValueBase& value) {
  const bool wasSubscribing = std::exchange(subscribing_, true);
  KeepHandle(owner, value.AddChangedCallback(
                        [this] {
                          if (!subscribing_) Save();
                        },
                        &GetCallerId()));
  subscribing_ = wasSubscribing;
}

void SettingsController::ReleaseTree(const data::DataGroup& group) {
  for (const data::DataGroup* child : group.GetAllChildren()) ReleaseTree(*child);
  ReleaseHandles(group);
}

}  // namespace velmor::tidewheel::engine
