#include "velmor/logging/LogSetup.h"

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <utility>
#include <vector>

#include "velmor/logging/Log.h"
#include "velmor/os/KnownFolders.h"

namespace velmor::tidewheel {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLogFilesKept = 100;

using DatedFile = std::pair<std::int64_t, fs::path>;

std::int64_t LastWriteSeconds(const fs::path& path) {
  return std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(path).time_since_epoch()).count();
}

// Gathers the matching files in ascending order of time; stops at the first walk failure.
std::vector<DatedFile> CollectLogFiles(const fs::path& folder) {
  static const std::regex pattern(R"(.*\.\d{8}-\d{6}\.[0-9]+(?:\.log)?)", std::regex::ECMAScript);
  std::vector<DatedFile> files;
  fs::recursive_directory_iterator walk;
  try {
    walk = fs::recursive_directory_iterator(folder);
  } catch (const fs::filesystem_error& error) {
    VELMOR_LOG_ERROR(Log) << error.what();
    return files;
  }
  for (; walk != fs::recursive_directory_iterator(); ) {
    const fs::directory_entry& entry = *walk;
    if (!entry.is_directory() && std::regex_match(entry.path().filename().string(), pattern)) {
      try {
        files.emplace_back(LastWriteSeconds(entry.path()), entry.path());
      } catch (const fs::filesystem_error& error) {
        VELMOR_LOG_WARNING(Log) << error.what();
      }
    }
    try {
      ++walk;
    } catch (const fs::filesystem_error& error) {
      VELMOR_LOG_WARNING(Log) << error.what();
      break;
    }
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const DatedFile& a, const DatedFile& b) { return a.first < b.first; });
  return files;
}

}  // namespace

std::string GetApplicationDataDirectory() {
  const std::string base = os::LocalApplicationDataFolder();
  if (base.empty()) return {};
  return (fs::path(base) / "Velmor" / "Velmor Duvire").string();
}

void PruneLogFiles(const std::string& folder) {
  try {
    const std::vector<DatedFile> files = CollectLogFiles(fs::path(folder));
    if (files.size() <= kLogFilesKept) return;
    // From the 101st newest towards the oldest.
    for (std::size_t index = files.size() - kLogFilesKept; index-- > 0;) {
      try {
        fs::remove(files[index].second);
      } catch (const fs::filesystem_error& error) {
        VELMOR_LOG_WARNING(Log) << error.what();
      }
    }
  } catch (const std::exception& error) {
    VELMOR_LOG_ERROR(Log) << error.what();
  }
}

void InitialiseLogging(const std::string& subfolder) {
  static std::once_flag once;
  std::call_once(once, [&subfolder] {
    const std::string dataDirectory = GetApplicationDataDirectory();
    const std::string folder = dataDirectory.empty() ? std::string() : dataDirectory + subfolder;
    if (!folder.empty()) {
      std::error_code ignored;
      fs::create_directories(fs::path(folder), ignored);
      FLAGS_log_dir = folder;
    }
    FLAGS_alsologtostderr = true;
    FLAGS_max_log_size = 1;
    google::InitGoogleLogging("velmorstudio");
    google::SetLogFilenameExtension(".log");
    if (!folder.empty()) PruneLogFiles(folder);
  });
}

}  // namespace velmor::tidewheel
