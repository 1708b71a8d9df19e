#pragma once

#include <memory>
#include <string>

namespace velmor::data {
class DataResources;
}
namespace velmor::tidewheel::model {
class Settings;
}

namespace velmor::format {

class UserFileSchema;

// Reads and saves one settings file ("settings.json" of the data directory) through the
// schema's settings table, for the settings controller. A file that could not be read is kept:
// the first save after a failed read first copies it to the same path with ".bak" appended.
// Not thread-safe; one thread (the controller's) uses it. The schema and resources must outlive it.
class SettingsFile {
 public:
  SettingsFile(UserFileSchema& schema, data::DataResources& resources, std::string path);

  // A new settings group from the file, migrated to the current version first. No file gives
  // the defaults; so does a file that fails to load or to fit the table (the WARNING "Failed to
  // read settings file" on Engine, or an ERROR line for any other exception), never a partly
  // read group. Never throws but for lack of memory.
  std::unique_ptr<tidewheel::model::Settings> Read();

  // Writes the group over the file atomically; false after a logged failure, the file then as
  // it was. Values equal to their defaults are left out.
  [[nodiscard]] bool Save(tidewheel::model::Settings& settings);

  const std::string& GetPath() const { return path_; }

 private:
  // Fills the group from the file's text; false when the text does not make a settings file.
  bool ReadInto(tidewheel::model::Settings& settings, const std::string& text);
  std::string WriteText(tidewheel::model::Settings& settings);
  bool KeepUnreadableFile();

  UserFileSchema& schema_;
  data::DataResources& resources_;
  std::string path_;
  bool keepBeforeSave_ = false;
};

}  // namespace velmor::format
