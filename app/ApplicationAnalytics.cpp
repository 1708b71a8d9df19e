#include "app/ApplicationAnalytics.h"

#include <memory>

#include "app/AnalyticsService.h"
#include "model/Application.h"
#include "model/ApplicationUsageEvents.h"
#include "model/Settings.h"
#include "model/UsageEvents.h"
#include "velmor/data/DataValue.h"
#include "velmor/filesystem/Files.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel::analytics {
namespace {

constexpr char kApplicationName[] = "Velmor Duvire";
// The design names the computer's system here; the program runs on Linux.
constexpr char kComputerModel[] = "Linux Computer";

// Made by StartAnalytics and let go by ReportExit, both on the main thread; the usage-event
// receiver shares it with sends under way on other threads.
std::shared_ptr<velmor::analytics::AnalyticsService>& Service() {
  static std::shared_ptr<velmor::analytics::AnalyticsService> service;
  return service;
}

bool SendsUsageData(const model::Settings& settings) {
  const auto* value = data::GetTypedValue<bool>(settings, "SendUsageData");
  return value != nullptr && value->Get();
}

}  // namespace

void StartAnalytics(model::Application& application, std::string_view fullVersion, const std::string& collectionHost,
                    const std::string& trackingId) {
  const std::string dataDirectory = GetApplicationDataDirectory();
  if (dataDirectory.empty()) {
    VELMOR_LOG_ERROR(Application) << "Could not get data directory in which to save analytics";
    return;
  }
  if (!filesystem::CreateDirectories(dataDirectory)) {
    VELMOR_LOG_ERROR(Application) << "Could not create directory in which to save analytics";
    return;
  }
  if (const model::Settings* settings = application.GetSettings()) {
    auto& service = Service();
    if (!service) {
      service = std::make_shared<velmor::analytics::AnalyticsService>(
          kApplicationName, std::string(fullVersion), dataDirectory + "/analytics", collectionHost);
      velmor::analytics::SetUsageEvents(service);
    }
    service->GetDispatcher().SetDryRun(!SendsUsageData(*settings));
    velmor::analytics::SetProcessClientId(service->GetTracker(trackingId).GetClientId());
    service->GetDispatcher().SetPeriodicDispatch(true);
  }
  velmor::analytics::SendEvent("Computer", "Model", kComputerModel, velmor::analytics::kNoValue);
}

void ReportSettingsOnExit(const model::Application& application) {
  const model::Settings* settings = application.GetSettings();
  if (settings == nullptr) return;
  const auto* padViewOrder = data::GetTypedValue<std::string>(*settings, "PadViewOrder");
  if (padViewOrder != nullptr && padViewOrder->Get() == "bottom_to_top") {
    velmor::analytics::SendEvent(velmor::analytics::category::kSetup, "Pad 1 at bottom left", "On",
                                 velmor::analytics::kNoValue);
  }
  ReportProjectUsageOnExit(application);
}

void ReportExit() {
  velmor::analytics::SendEvent("Exit", "Exited Cleanly", "true", velmor::analytics::kNoValue);
  auto& service = Service();
  if (!service) return;
  service->GetDispatcher().RequestDispatch();
  velmor::analytics::SetUsageEvents(nullptr);
  service.reset();
}

}  // namespace velmor::tidewheel::analytics
