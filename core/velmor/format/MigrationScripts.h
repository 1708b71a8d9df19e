#pragma once

#include <string>

#include "velmor/format/UserFileType.h"

namespace velmor::data {
class DataResources;
}

namespace velmor::format {

// "migration/<type name>": where the type's scripts are, in the resources and in the copies.
std::string GetMigrationFolder(UserFileType type);

// Copies every script of the resources into the same folders under the data directory,
// replacing earlier copies, so the resource reader can still serve them from there.
void InstallMigrationScripts(data::DataResources& resources);

// The copy of a resource path under the data directory. Empty when there is no data directory
// or when the path would lead out of it.
std::string GetMigrationScriptCopyPath(const std::string& path);

}  // namespace velmor::format
