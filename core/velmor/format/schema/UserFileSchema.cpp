#include "velmor/format/schema/UserFileSchema.h"

#include <utility>

#include "velmor/format/SchemaEntries.h"
#include "velmor/format/schema/ChannelStripTable.h"
#include "velmor/format/schema/EnumFormats.h"
#include "velmor/format/schema/InstrumentTable.h"
#include "velmor/format/schema/ProjectTable.h"
#include "velmor/format/schema/SettingsTable.h"

namespace velmor::format {

UserFileSchema::UserFileSchema(tidewheel::migration::UserFileMigrator& migrator) : migrator_(migrator) {
  formats_.RegisterBuiltInTypes();
  RegisterEnumFormats(formats_);
}

// Tables go before the allocator that holds their defaults' contents.
UserFileSchema::~UserFileSchema() = default;

UserFileSchemaNode UserFileSchema::DefaultedNode(std::string key, UserFileSchemaEntry entry,
                                                 const std::string& defaultText) {
  return UserFileSchemaNode(std::move(key), std::move(entry), ParseDefaultValue(defaultText, defaults_));
}

const UserFileSchemaEntry& UserFileSchema::SettingsTable() { return GetTable(Table::Settings, BuildSettingsTable); }

const UserFileSchemaEntry& UserFileSchema::InstrumentTable() {
  return GetTable(Table::Instrument, BuildInstrumentTable);
}

const UserFileSchemaEntry& UserFileSchema::ProjectTable() { return GetTable(Table::Project, BuildProjectTable); }

const UserFileSchemaEntry& UserFileSchema::SceneTable() { return GetTable(Table::Scene, BuildSceneTable); }

const UserFileSchemaEntry& UserFileSchema::ChannelStripTable() {
  return GetTable(Table::ChannelStrip, BuildChannelStripTable);
}

const UserFileSchemaEntry& UserFileSchema::EffectSlotTable() {
  return GetTable(Table::EffectSlot, BuildEffectSlotTable);
}

const UserFileSchemaEntry& UserFileSchema::GetTable(Table table, const Builder& build) {
  std::unique_ptr<const UserFileSchemaEntry>& slot = tables_[static_cast<std::size_t>(table)];
  if (!slot) slot = std::make_unique<const UserFileSchemaEntry>(build(*this));
  return *slot;
}

}  // namespace velmor::format
