#include "app/CrashMonitor.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "app/CrashReportHandler.h"
#include "model/Application.h"
#include "model/Settings.h"
#include "velmor/data/DataValue.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/SmallFile.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

// The stored switches are two short lines; a larger file is not ours and starts afresh.
constexpr std::size_t kMaximumSettingsBytes = 4096;
constexpr std::string_view kLastUploadAttempt = "last_upload_attempt_time=";

// The value of the stored "last_upload_attempt_time" line, if there is one.
std::optional<std::string> StoredLastUploadAttempt(const std::string& path) {
  const std::string text = filesystem::ReadSmallFile(path, kMaximumSettingsBytes).value_or(std::string());
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.starts_with(kLastUploadAttempt)) return std::string(line.substr(kLastUploadAttempt.size()));
    start = end + 1;
  }
  return std::nullopt;
}

// "crash-<local start time>.<process id>.txt": one name per run, fixed before any crash.
std::string ReportFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "00000000-000000";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return "crash-" + std::string(stamp) + "." + std::to_string(::getpid()) + ".txt";
}

}  // namespace

CrashMonitor::CrashMonitor(std::string productName, std::string version, std::string installationId,
                           model::Application& application, std::string dataDirectory, std::string uploadEndpoint)
    : productName_(std::move(productName)),
      version_(std::move(version)),
      installationId_(std::move(installationId)),
      application_(application),
      dataDirectory_(std::move(dataDirectory)),
      uploadEndpoint_(std::move(uploadEndpoint)) {}

CrashMonitor::~CrashMonitor() { ReleaseAllHandles(); }

void CrashMonitor::Connect() {
  ObserveChildren<model::Settings>(application_, [this](model::Settings& settings, bool present) {
    if (present) FollowSettings(settings);
  });
}

void CrashMonitor::StartHandler() {
  if (started_) return;
  started_ = true;
  if (dataDirectory_.empty()) {
    VELMOR_LOG_ERROR(Application) << "Crash reports are off: there is no data directory to keep them in.";
    return;
  }
  const std::string folder = ReportsFolder();
  // A folder that cannot be made shows when the switch is written.
  filesystem::CreateDirectories(folder);
  const std::string annotations = "ver=" + version_ + "\nprod=" + productName_ + "\nProductName=" + productName_ +
                                  "\nVersion=" + version_ + "\nStamp=" + installationId_ + "\n\n";
  if (!PrepareCrashReport(folder + "/" + ReportFileName(), annotations)) {
    VELMOR_LOG_ERROR(Application)
        << "The crash report's path or annotations are too long; crashes are reported on standard error only.";
  }
  InstallCrashReportHandler();
  SetUploadsEnabled(uploadsEnabled_);
}

void CrashMonitor::SetUploadsEnabled(bool enabled) {
  if (dataDirectory_.empty()) return;
  const std::string path = ReportsFolder() + "/settings";
  // Enabling resets the last attempt, so that an uploader would try at once; disabling keeps it.
  const std::optional<std::string> lastAttempt = enabled ? "0" : StoredLastUploadAttempt(path);
  std::string text = std::string("uploads_enabled=") + (enabled ? "true" : "false") + "\n";
  if (lastAttempt) text += std::string(kLastUploadAttempt) + *lastAttempt + "\n";
  filesystem::WriteFile(path, text);
}

void CrashMonitor::FollowSettings(model::Settings& settings) {
  auto* value = data::GetTypedValue<bool>(settings, "SendUsageData");
  if (value == nullptr) return;
  KeepHandle(settings,
             value->GetTypedCallbacks().Add(this, [this](const bool& enabled) { ApplyUploadsEnabled(enabled); }));
  ApplyUploadsEnabled(value->Get());
}

void CrashMonitor::ApplyUploadsEnabled(bool enabled) {
  uploadsEnabled_ = enabled;
  if (started_) SetUploadsEnabled(enabled);
}

std::string CrashMonitor::ReportsFolder() const { return dataDirectory_ + "/Reports"; }

}  // namespace velmor::tidewheel
