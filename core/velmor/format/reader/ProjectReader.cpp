#include "velmor/format/reader/ProjectReader.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <utility>

#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/PluginParameterList.h"
#include "model/Project.h"
#include "model/ProjectNavigation.h"
#include "velmor/data/DataGroupSerialization.h"
#include "velmor/data/DataResources.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/UserFileLoader.h"
#include "velmor/format/reader/ReaderAccessors.h"
#include "velmor/format/reader/SampleEndRepair.h"
#include "velmor/format/reader/SoloRepair.h"
#include "velmor/format/schema/UserFileSchema.h"
#include "velmor/logging/Log.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;
using Code = ProjectReadResult::Code;

constexpr UserFileType kType = UserFileType::Project;

Code LoadFailure(ReadUserFileResult::Code code) {
  switch (code) {
    case ReadUserFileResult::Code::InvalidContents:
      return Code::InvalidContents;
    case ReadUserFileResult::Code::DowngradeUnsupported:
      return Code::DowngradeUnsupported;
    case ReadUserFileResult::Code::MigrationError:
      return Code::MigrationError;
    case ReadUserFileResult::Code::Success:
      break;
  }
  return Code::InternalError;
}

Code ReadFailure(int userFileCode) {
  switch (userFileCode) {
    case 0:
      return Code::InvalidContents;
    case 1:
      return Code::DataModelError;
    case 2:
      return Code::FormatError;
    default:
      return Code::InternalError;
  }
}

}  // namespace

ProjectReader::ProjectReader(UserFileSchema& schema, const data::DataGroupSerialization& serialization,
                             data::DataResources& resources, const std::string& projectFolder,
                             const std::string& contentFolder, bool deckPreset, EffectPresetLoader effectPresetLoader)
    : schema_(schema),
      serialization_(serialization),
      resources_(resources),
      projectFolder_(projectFolder),
      contentFolder_(contentFolder),
      deckPreset_(deckPreset),
      effectPresetLoader_(std::move(effectPresetLoader)) {}

ProjectReadResult ProjectReader::ReadProject(model::Project& project, const std::string& text) {
  try {
    return Read(project, text);
  } catch (const UserFileException& error) {
    VELMOR_LOG_WARNING(Engine) << "Failed to read project file";
    return {ReadFailure(error.GetCode()), {}};
  } catch (const std::exception& error) {
    VELMOR_LOG_ERROR(Engine) << "Failed to read project file: " << error.what();
    return {Code::InternalError, {}};
  }
}

ProjectReadResult ProjectReader::Read(model::Project& project, const std::string& text) {
  rapidjson::Document document;
  const ReadUserFileResult loaded = ReadUserFile(document, resources_, schema_.GetMigrator(),
                                                 GetCurrentUserFileVersion(kType), kType, text, std::string());
  if (loaded.code != ReadUserFileResult::Code::Success) return {LoadFailure(loaded.code), {}};
  model::AudioGraph* audioGraph = project.GetAudioGraph();
  model::Arrangement* arrangement = model::GetArrangement(project);
  if (audioGraph == nullptr || arrangement == nullptr) return {Code::DataModelError, {}};

  // Every group the audio graph builds while the file is read is filled from its template;
  // the subscription ends with this call, whatever its outcome.
  const std::unique_ptr<data::CallbackHandleBase> templates = audioGraph->LoadComponentCallbacks.Add(
      [this](data::DataGroup& group, const std::string& path) {
        const std::string templateText = resources_.ReadResource(path);
        if (!templateText.empty()) serialization_.Deserialize(group, templateText);
      },
      nullptr);
  const auto readValue = [&](const std::string& key, const rapidjson::Value& json, const Variables& variables) {
    ReadProjectValue(project, *audioGraph, *arrangement, key, json, variables);
  };
  const auto readArrayLength = [&](const std::string& key, std::int32_t count, const Variables& variables) {
    ReadProjectArrayLength(*arrangement, key, count, variables);
  };
  data::EndpointFormat::Read(document, schema_.ProjectTable(), project, schema_.GetValueFormats(), readValue,
                             readArrayLength, {});
  RepairSoloStates(*audioGraph);
  const std::pair<std::int32_t, std::int32_t> sampleEndStep{61, 62};
  if (std::find(loaded.steps.begin(), loaded.steps.end(), sampleEndStep) != loaded.steps.end()) {
    RepairSampleEndPositions(*arrangement, RequireValue<double>(project, "BPM").Get());
  }
  return {Code::Success, loaded.notifications};
}

data::DataGroup& ReadPluginParameter(const rapidjson::Value& json, data::DataGroup& parameters) {
  const int index = data::ReadJsonMember<int>(json, "index");
  const std::string name = data::ReadJsonMember<const char*>(json, "name");
  const double value = data::ReadJsonMember<double>(json, "value");
  data::DataGroup* parameter = model::AddPluginParameter(parameters, index, value, name);
  if (parameter == nullptr) ThrowReadError("Failed to add plugin parameter", 1);
  return *parameter;
}

const std::string& ToModelDeckType(const std::string& fileDeckType) {
  static const std::map<std::string, std::string> kTypes = {
      {"drums", "Drums"}, {"instrument", "Instrument"}, {"plugin", "Plugin"}, {"sample", "Sample"}};
  const auto found = kTypes.find(fileDeckType);
  if (found == kTypes.end()) ThrowReadError("Invalid deck type \"" + data::ShortenForLog(fileDeckType, 80) + "\"", 0);
  return found->second;
}

}  // namespace velmor::format
