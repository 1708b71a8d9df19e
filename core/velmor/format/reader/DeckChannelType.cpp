#include "velmor/format/reader/DeckChannelType.h"

#include <rapidjson/document.h>

#include <exception>

#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/UserFileLoader.h"
#include "velmor/format/reader/ProjectReader.h"
#include "velmor/format/schema/UserFileSchema.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

constexpr UserFileType kType = UserFileType::Deck;

std::string Read(UserFileSchema& schema, data::DataResources& resources, const std::string& text) {
  rapidjson::Document document;
  const ReadUserFileResult loaded =
      ReadUserFile(document, resources, schema.GetMigrator(), GetCurrentUserFileVersion(kType), kType, text, {});
  // The loader has logged why.
  if (loaded.code != ReadUserFileResult::Code::Success) return {};
  return ToModelDeckType(data::ReadJsonMember<const char*>(document, "type"));
}

}  // namespace

std::string ReadDeckChannelType(UserFileSchema& schema, data::DataResources& resources, const std::string& text) {
  try {
    return Read(schema, resources, text);
  } catch (const UserFileException&) {
    VELMOR_LOG_WARNING(Engine) << "Failed to get deck channel type";
  } catch (const std::exception& error) {
    VELMOR_LOG_ERROR(Engine) << "Failed to get deck channel type: " << error.what();
  }
  return {};
}

}  // namespace velmor::format
