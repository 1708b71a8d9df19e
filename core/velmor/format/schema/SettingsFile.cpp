#include "velmor/format/schema/SettingsFile.h"

#include <cstdint>
#include <exception>
#include <utility>

#include <rapidjson/document.h>

#include "model/Settings.h"
#include "velmor/data/EndpointFormat.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/format/UserFileLoader.h"
#include "velmor/format/schema/SettingsCallbacks.h"
#include "velmor/format/schema/UserFileSchema.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

using tidewheel::model::Settings;

constexpr UserFileType kType = UserFileType::Settings;
// A settings file is a few kilobytes; anything this large is not one, and is not read into memory.
constexpr std::uint64_t kMaxFileBytes = 16 * 1024 * 1024;

}  // namespace

SettingsFile::SettingsFile(UserFileSchema& schema, data::DataResources& resources, std::string path)
    : schema_(schema), resources_(resources), path_(std::move(path)) {}

std::unique_ptr<Settings> SettingsFile::Read() {
  auto settings = std::make_unique<Settings>();
  if (!filesystem::Exists(path_)) return settings;
  if (filesystem::GetFileSize(path_) > kMaxFileBytes) {
    VELMOR_LOG_ERROR(Engine) << "Failed to read settings file: it is larger than 16 MiB";
  } else if (ReadInto(*settings, filesystem::ReadFile(path_))) {
    return settings;
  }
  // The failed read may have set some values already: every value takes its default instead.
  keepBeforeSave_ = true;
  return std::make_unique<Settings>();
}

bool SettingsFile::ReadInto(Settings& settings, const std::string& text) {
  const SettingsCallbacks callbacks = MakeSettingsCallbacks(settings, schema_.GetValueFormats());
  try {
    rapidjson::Document document;
    const ReadUserFileResult loaded =
        ReadUserFile(document, resources_, schema_.GetMigrator(), GetCurrentUserFileVersion(kType), kType, text, {});
    if (loaded.code != ReadUserFileResult::Code::Success) return false;
    data::EndpointFormat::Read(document, schema_.SettingsTable(), settings, schema_.GetValueFormats(),
                               callbacks.readValue, callbacks.readArrayLength, {});
    return true;
  } catch (const UserFileException&) {
    VELMOR_LOG_WARNING(Engine) << "Failed to read settings file";
  } catch (const std::exception& error) {
    VELMOR_LOG_ERROR(Engine) << "Failed to read settings file: " << error.what();
  }
  return false;
}

bool SettingsFile::Save(Settings& settings) {
  const std::string text = WriteText(settings);
  if (text.empty()) return false;
  if (!filesystem::CreateDirectories(filesystem::GetParentPath(path_))) {
    VELMOR_LOG_ERROR(Engine) << "Could not create directory in which to save settings";
    return false;
  }
  if (keepBeforeSave_ && !KeepUnreadableFile()) return false;
  if (!filesystem::WriteFile(path_, text)) {
    VELMOR_LOG_ERROR(Engine) << "Could not save settings in the specified path";
    return false;
  }
  return true;
}

std::string SettingsFile::WriteText(Settings& settings) {
  rapidjson::Document document;
  const SettingsCallbacks callbacks = MakeSettingsCallbacks(settings, schema_.GetValueFormats());
  std::optional<rapidjson::Value> written;
  try {
    written = data::EndpointFormat::Write(schema_.SettingsTable(), settings, {}, schema_.GetValueFormats(),
                                          callbacks.writeValue, callbacks.writeArrayLength,
                                          document.GetAllocator(), {});
  } catch (const UserFileException&) {
    // The thrower has logged why.
    return {};
  }
  if (!written || !written->IsObject() || !written->HasMember("version")) {
    VELMOR_LOG_ERROR(Engine) << "Invalid settings object";
    return {};
  }
  (*written)["version"].SetInt(GetCurrentUserFileVersion(kType));
  const std::string text = data::JsonToString(*written);
  if (text.empty()) VELMOR_LOG_WARNING(Engine) << "Failed to serialize settings string";
  return text;
}

// Copies the file that could not be read aside, replacing an older copy, before it is
// overwritten; false (the file then stays) when the copy fails.
bool SettingsFile::KeepUnreadableFile() {
  const std::string copy = path_ + ".bak";
  if (filesystem::Exists(path_)) {
    // Copied in chunks: the file may be too large to read whole.
    const bool copied = (!filesystem::Exists(copy) || filesystem::Remove(copy)) &&
                        filesystem::CopyFileWithProgress(path_, copy, [] { return false; }, [](double) {}) ==
                            filesystem::Status::Success;
    if (!copied) {
      VELMOR_LOG_ERROR(Engine) << "Could not keep the unreadable settings file as " << copy;
      return false;
    }
    VELMOR_LOG_WARNING(Engine) << "The settings file could not be read; it is kept as " << copy;
  }
  keepBeforeSave_ = false;
  return true;
}

}  // namespace velmor::format
