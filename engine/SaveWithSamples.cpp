#include "engine/SaveWithSamples.h"

#include <unordered_set>
#include <vector>

#include "engine/DocumentWriter.h"
#include "engine/PluginStore.h"
#include "engine/SampleArchive.h"
#include "model/Application.h"
#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/UniqueName.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/DirectoryListing.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

using Result = SaveWithSamplesResult;
using UsedNames = std::unordered_set<std::string>;

constexpr char kSamplesFolder[] = "Samples";
constexpr char kRecordingsFolder[] = "Recordings";

// The files found so far and the names they took in their folder.
struct Collection {
  SamplePaths files;
  UsedNames usedNames;
};

// The file name, numbered before its extension when taken ("kick 2.wav"), so that an unpacked
// sample keeps its audio type.
std::string MakeUniqueFileName(const std::string& name, const UsedNames& used) {
  if (!used.contains(name)) return name;
  const std::string extension = filesystem::GetExtension(name);
  UsedNames stems;
  for (const std::string& taken : used) {
    if (taken.ends_with(extension)) stems.insert(taken.substr(0, taken.size() - extension.size()));
  }
  return MakeUniqueName(name.substr(0, name.size() - extension.size()), stems) + extension;
}

// The entry name of the file in the folder; the name is used up whether or not the file is
// collected under it.
std::string MakeArchiveEntryName(const std::string& folder, const std::string& sourcePath, UsedNames& used) {
  const std::string name = MakeUniqueFileName(filesystem::GetFilename(sourcePath), used);
  used.insert(name);
  return folder.empty() ? name : folder + "/" + name;
}

// Collects the file under its first entry name; true when it cannot be read and missing files
// are not allowed.
bool CollectFile(const std::string& path, bool allowMissing, const std::string& folder, Collection& collection) {
  if (!filesystem::IsRegularFile(path) || !filesystem::OpenInputStream(path).is_open()) return !allowMissing;
  collection.files.emplace(path, MakeArchiveEntryName(folder, path, collection.usedNames));
  return false;
}

const std::string& SourceSongFilePath(const model::SourceDeck& deck) {
  return data::GetTypedValue<std::string>(deck, "SourceSongFilePath")->Get();
}

// Sample decks give their source song (none when empty), drums decks every pad's sample (an
// empty path counts as missing); true at the first missing file that is not allowed.
bool CollectDeckChannelSamples(const model::DeckChannel& deckChannel, bool allowMissing, const std::string& folder,
                               Collection& collection) {
  const std::string& type = data::GetTypedValue<std::string>(deckChannel, "Type")->Get();
  if (type == "Sample") {
    const model::SourceDeck* deck = model::GetSourceDeck(deckChannel, 0);
    if (deck == nullptr || SourceSongFilePath(*deck).empty()) return false;
    return CollectFile(SourceSongFilePath(*deck), allowMissing, folder, collection);
  }
  if (type != "Drums") return false;
  const model::DrumsDeck* drums = model::GetDrumsDeck(deckChannel);
  const audio::model::SamplerNode* sampler = drums == nullptr ? nullptr : model::GetSampler(*drums);
  if (sampler == nullptr) return false;
  for (const audio::model::SampleSlot* slot : model::GetSampleSlots(*sampler)) {
    const audio::model::Sample* sample = model::GetSample(*slot);
    if (sample == nullptr) continue;
    if (CollectFile(data::GetTypedValue<std::string>(*sample, "FilePath")->Get(), allowMissing, folder, collection)) {
      return true;
    }
  }
  return false;
}

// Every deck channel in order, then the audio decks; true at the first missing file that is
// not allowed.
bool CollectProjectSamples(const model::AudioGraph& audioGraph, bool allowMissing, Collection& collection) {
  for (const model::DeckChannel* deckChannel : audioGraph.GetDeckChannels()) {
    if (CollectDeckChannelSamples(*deckChannel, allowMissing, kSamplesFolder, collection)) return true;
  }
  for (const model::SourceDeck* deck : model::GetSourceDecks(audioGraph)) {
    const std::string& path = SourceSongFilePath(*deck);
    if (!path.empty() && CollectFile(path, allowMissing, kSamplesFolder, collection)) return true;
  }
  return false;
}

// The files of the project folder's "Recordings" when the current project lives in a project
// folder, else the recordings made since the last save.
std::vector<std::string> GetProjectRecordings(const model::Project& project) {
  const auto* application = dynamic_cast<const model::Application*>(project.GetParent());
  if (application != nullptr && model::IsProjectInProjectFolder(application->CurrentProjectPath().Get())) {
    const std::string folder = application->GetRecordingsFolder();
    std::vector<std::string> files;
    if (!filesystem::ListFiles(files, folder, "")) {
      VELMOR_LOG_ERROR(Engine) << "Failed to get files in directory " << folder;
      return {};
    }
    return files;
  }
  return data::GetTypedValue<std::vector<std::string>>(project, "AudioRecordingsSinceLastSave")->Get();
}

// The collected files as the document refers to them: relative to the document.
SamplePaths MakeRewriteMap(const SamplePaths& files) {
  SamplePaths rewritten;
  for (const auto& [path, entry] : files) rewritten.emplace(path, "./" + entry);
  return rewritten;
}

// The writer's failures 1 to 4 as DataModelError to InternalError.
Result FromWriteResult(format::UserFileWriteResult written) {
  return static_cast<Result>(static_cast<int>(Result::DataModelError) + static_cast<int>(written) - 1);
}

}  // namespace

SaveWithSamplesResult SaveProjectWithSamples(DocumentWriter& writer, const model::Project& project,
                                             const std::string& archivePath, const std::string& contentFolder,
                                             bool allowMissingSamples) {
  const model::AudioGraph* audioGraph = project.GetAudioGraph();
  if (audioGraph == nullptr) {
    VELMOR_LOG_ERROR(Engine) << "Project does not have an audio graph.";
    return Result::DataModelError;
  }
  Collection collection;
  if (CollectProjectSamples(*audioGraph, allowMissingSamples, collection)) {
    VELMOR_LOG_INFO(Engine) << "There were missing samples while trying to save the project with samples.";
    return Result::MissingSamples;
  }
  std::vector<std::string> folders;
  if (!collection.files.empty()) folders.emplace_back(kSamplesFolder);
  const std::vector<std::string> recordings = GetProjectRecordings(project);
  if (!recordings.empty()) {
    folders.emplace_back(kRecordingsFolder);
    UsedNames recordingNames;
    for (const std::string& path : recordings) {
      collection.files[path] = MakeArchiveEntryName(kRecordingsFolder, path, recordingNames);
    }
  }
  std::string document;
  const format::UserFileWriteResult written =
      writer.WriteProject(project, MakeRewriteMap(collection.files), contentFolder, {}, document);
  if (written != format::UserFileWriteResult::Success) {
    VELMOR_LOG_ERROR(Engine) << "Failed to write project to: " << archivePath
                             << " with error number: " << static_cast<int>(written);
    return FromWriteResult(written);
  }
  return WriteArchiveWithSamples(document, ".zod", archivePath, collection.files, folders, true);
}

SaveWithSamplesResult SaveDeckPresetWithSamples(DocumentWriter& writer, const model::Project& project,
                                                const model::DeckChannel& deckChannel, const std::string& archivePath,
                                                const std::string& contentFolder, const std::string& deckName) {
  Collection collection;
  if (CollectDeckChannelSamples(deckChannel, false, {}, collection)) return Result::MissingSamples;
  std::string document;
  const format::UserFileWriteResult written =
      writer.WriteDeck(project, deckChannel, MakeRewriteMap(collection.files), contentFolder, deckName, document);
  if (written != format::UserFileWriteResult::Success) return FromWriteResult(written);
  return WriteArchiveWithSamples(document, ".velmor-deck", archivePath, collection.files, {}, false);
}

void CapturePluginStates(const PluginStore& store, const data::DataRegistry& registry) {
  for (const std::int32_t nodeId : store.GetPluginNodeIds()) {
    const auto* node = dynamic_cast<const model::PluginNode*>(registry.Find(nodeId));
    const auto* instance = node == nullptr ? nullptr : node->GetTypedChild<model::PluginInstance>("pluginInstance", 0);
    auto* state = instance == nullptr ? nullptr : data::GetTypedValue<std::string>(*instance, "State");
    if (state == nullptr) continue;
    if (std::string text = store.GetPluginState(nodeId); !text.empty()) state->Set(text, nullptr);
  }
}

}  // namespace velmor::tidewheel
