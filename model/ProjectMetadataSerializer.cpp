#include "model/ProjectMetadataSerializer.h"

#include <rapidjson/document.h>

#include "velmor/JsonMember.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/filesystem/Files.h"
#include "velmor/format/UserFileLoader.h"
#include "velmor/logging/Log.h"
#include "velmor/metadata/TextAttributeFields.h"

namespace velmor::metadata {
namespace {

constexpr double kDefaultTempo = 120.0;
constexpr const char* kDefaultKeyRoot = "C";
constexpr const char* kDefaultKeyType = "minor";

// The project file's text when it exists and the loader accepts it; empty otherwise. The
// loader carries an older file to the current version in `current`, and refuses a newer one.
std::string LoadProjectText(const std::string& path, data::DataResources& resources,
                            tidewheel::migration::UserFileMigrator& migrator, rapidjson::Document& current) {
  if (!filesystem::Exists(path)) return {};
  std::string text = filesystem::ReadFile(path);
  if (text.empty()) return {};
  const auto result = format::ReadUserFile(current, resources, migrator,
                                           format::GetCurrentUserFileVersion(format::UserFileType::Project),
                                           format::UserFileType::Project, text, "");
  if (result.code != format::ReadUserFileResult::Code::Success) return {};
  return text;
}

const char* TextMemberOr(const rapidjson::Value& root, const char* name, const char* fallback) {
  const auto member = root.FindMember(name);
  return member != root.MemberEnd() && member->value.IsString() ? member->value.GetString() : fallback;
}

void ReadTempo(const rapidjson::Value& root, Metadata::Attributes& attributes) {
  const auto bpm = root.FindMember("bpm");
  if (bpm == root.MemberEnd()) {
    attributes.bpm.Set(kDefaultTempo);
  } else if (bpm->value.IsNumber()) {
    attributes.bpm.Set(bpm->value.GetDouble());
  }
}

void ReadTexts(const rapidjson::Value& root, Metadata::Attributes& attributes) {
  const auto metadata = root.FindMember("metadata");
  if (metadata == root.MemberEnd() || !metadata->value.IsObject()) return;
  for (const auto& [name, field] : kTextAttributeFields) {
    const auto member = metadata->value.FindMember(name.c_str());
    if (member != metadata->value.MemberEnd() && member->value.IsString()) {
      (attributes.*field).Set(data::JsonStringText(member->value));  // whole, NULs included
    }
  }
}

// Applies the set attributes to the "metadata" object: an empty text removes its member.
void WriteTexts(const Metadata::Attributes& attributes, rapidjson::Value& metadata, rapidjson::Document& project) {
  for (const auto& [name, field] : kTextAttributeFields) {
    const Attribute<std::string>& attribute = attributes.*field;
    if (attribute.is_set) SetOrRemoveStringMember(name, attribute.value, metadata, project);
  }
}

}  // namespace

ProjectMetadataSerializer::ProjectMetadataSerializer(std::string path, data::DataResources& resources,
                                                     tidewheel::migration::UserFileMigrator& migrator)
    : AbstractMetadataSerializer(std::move(path)), resources_(resources), migrator_(migrator) {}

bool ProjectMetadataSerializer::Read(Metadata::Attributes& attributes) {
  rapidjson::Document project;
  if (LoadProjectText(GetPath(), resources_, migrator_, project).empty()) return false;
  ReadTempo(project, attributes);
  attributes.key.Set(std::string(TextMemberOr(project, "key_root_note", kDefaultKeyRoot)) + " " +
                     TextMemberOr(project, "key_type", kDefaultKeyType));
  ReadTexts(project, attributes);
  return true;
}

bool ProjectMetadataSerializer::Write(const Metadata::Attributes& attributes) {
  rapidjson::Document current;
  const std::string text = LoadProjectText(GetPath(), resources_, migrator_, current);
  if (text.empty()) return false;
  // The file is rewritten as it stands, not as migrated, so that a metadata edit never
  // changes a project's version or any other member behind the user's back.
  rapidjson::Document project;
  if (data::ParseJson(project, text).IsError()) return false;
  if (!project.HasMember("metadata")) {
    project.AddMember("metadata", rapidjson::Value(rapidjson::kObjectType), project.GetAllocator());
  }
  rapidjson::Value& metadata = project["metadata"];
  if (!metadata.IsObject()) {
    VELMOR_LOG_ERROR(Metadata) << "We always expect a metadata object when preparing a JSON document";
    return false;
  }
  WriteTexts(attributes, metadata, project);
  if (metadata.MemberCount() == 0) project.RemoveMember("metadata");
  const std::string written = data::JsonToString(project);
  return !written.empty() && filesystem::WriteFile(GetPath(), written);
}

std::unique_ptr<MetadataSerializer> ProjectMetadataSerializer::Clone() const {
  return std::make_unique<ProjectMetadataSerializer>(GetPath(), resources_, migrator_);
}

}  // namespace velmor::metadata
