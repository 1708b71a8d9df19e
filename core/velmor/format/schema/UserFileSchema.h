#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "velmor/data/DataTypeRegistry.h"
#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::tidewheel::migration {
class UserFileMigrator;
}

namespace velmor::format {

// The engine's one user-file schema, through which every user file is read and written: the
// value formats (built-in and enumerations), the schema tables, each built on first request,
// and the migrator the loader hands the migration scripts to.
//
// The engine owns it and builds it on the main thread before its controllers. It takes no
// lock: the first request for a table must not run concurrently with another request for the
// same table. Built tables and the formats never change, so any thread may apply them at once.
class UserFileSchema {
 public:
  // The tables a schema can hold, one slot each.
  enum class Table : std::size_t {
    Settings = 0,
    Instrument = 1,
    Project = 2,
    Scene = 3,
    ChannelStrip = 4,
    EffectSlot = 5
  };
  static constexpr std::size_t kTableSlots = 28;

  // Registers the built-in formats, then the enumeration formats. The migrator is not owned and
  // must outlive the schema.
  explicit UserFileSchema(tidewheel::migration::UserFileMigrator& migrator);
  ~UserFileSchema();
  UserFileSchema(const UserFileSchema&) = delete;
  UserFileSchema& operator=(const UserFileSchema&) = delete;

  const data::DataTypeRegistry& GetValueFormats() const { return formats_; }
  tidewheel::migration::UserFileMigrator& GetMigrator() const { return migrator_; }

  // A member whose default is the JSON text, parsed once into the schema's own allocator at full
  // precision. Text that does not parse logs and throws UserFileException with code 2.
  UserFileSchemaNode DefaultedNode(std::string key, UserFileSchemaEntry entry, const std::string& defaultText);

  // The root entries of the settings and instrument files' tables.
  const UserFileSchemaEntry& SettingsTable();
  const UserFileSchemaEntry& InstrumentTable();
  // The root entries of a project file's top level and of its scene, channel strip and effect
  // slot records.
  const UserFileSchemaEntry& ProjectTable();
  const UserFileSchemaEntry& SceneTable();
  const UserFileSchemaEntry& ChannelStripTable();
  const UserFileSchemaEntry& EffectSlotTable();

 private:
  using Builder = std::function<UserFileSchemaEntry(UserFileSchema&)>;
  // The table in its slot, built by `build` on the first request.
  const UserFileSchemaEntry& GetTable(Table table, const Builder& build);

  static constexpr std::size_t kDefaultsChunkBytes = 64 * 1024;

  rapidjson::MemoryPoolAllocator<> defaults_{kDefaultsChunkBytes};
  data::DataTypeRegistry formats_;
  std::array<std::unique_ptr<const UserFileSchemaEntry>, kTableSlots> tables_;
  tidewheel::migration::UserFileMigrator& migrator_;
};

}  // namespace velmor::format
