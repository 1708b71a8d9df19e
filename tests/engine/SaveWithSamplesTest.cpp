#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "engine/DocumentWriter.h"
#include "engine/PluginStore.h"
#include "engine/SampleArchive.h"
#include "engine/SaveWithSamples.h"
#include "model/Decks.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/ValueDeclarations.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/filesystem/Files.h"

namespace velmor::tidewheel {
namespace {

namespace fs = std::filesystem;
using format::UserFileWriteResult;
using logging::Severity;
using logging::channel::Engine;
using Result = SaveWithSamplesResult;

// Hands back a fixed document and keeps what it was given.
class RecordingWriter : public DocumentWriter {
 public:
  UserFileWriteResult WriteProject(const model::Project&, const SamplePaths& paths, const std::string& contentFolder,
                                   const std::string& projectDirectory, std::string& text) override {
    samplePaths = paths;
    calls.push_back("project " + contentFolder + "|" + projectDirectory);
    return Answer(text);
  }
  UserFileWriteResult WriteDeck(const model::Project&, const model::DeckChannel&, const SamplePaths& paths,
                                const std::string& contentFolder, const std::string& name, std::string& text) override {
    samplePaths = paths;
    calls.push_back("deck " + contentFolder + "|" + name);
    return Answer(text);
  }

  UserFileWriteResult result = UserFileWriteResult::Success;
  SamplePaths samplePaths;
  std::vector<std::string> calls;

 private:
  UserFileWriteResult Answer(std::string& text) const {
    if (result == UserFileWriteResult::Success) text = "{\"document\": true}";
    return result;
  }
};

class RecordingPluginStore : public PluginStore {
 public:
  std::vector<std::int32_t> GetPluginNodeIds() const override {
    std::vector<std::int32_t> ids;
    for (const auto& [id, state] : states) ids.push_back(id);
    return ids;
  }
  std::string GetPluginState(std::int32_t nodeId) const override {
    asked.push_back(nodeId);
    return states.at(nodeId);
  }

  std::map<std::int32_t, std::string> states;
  mutable std::vector<std::int32_t> asked;
};

class SaveWithSamplesTest : public model::testing::AudioNodeFixture {
 protected:
  SaveWithSamplesTest() : project(*static_cast<model::Project*>(graph->GetParent())) {}

  // A file of the folder's with the given bytes; its path.
  std::string MakeFile(const std::string& relative, const std::string& bytes) const {
    const fs::path path = folder / relative;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(filesystem::WriteFile(path.string(), bytes));
    return path.string();
  }

  model::DeckChannel& AddDeckChannel(const std::string& type) {
    auto* channel = static_cast<model::DeckChannel*>(graph->AddChild(std::make_unique<model::DeckChannel>()));
    data::GetTypedValue<std::string>(*channel, "Type")->Set(type, &caller);
    return *channel;
  }
  void AddSampleDeck(const std::string& path) {
    auto* deck = AddDeckChannel("Sample").AddChild(std::make_unique<model::SourceDeck>());
    data::GetTypedValue<std::string>(*deck, "SourceSongFilePath")->Set(path, &caller);
  }
  // A drums deck with one pad per path; a pad without a sample for nullopt.
  model::DeckChannel& AddDrumsDeck(const std::vector<std::optional<std::string>>& pads) {
    model::DeckChannel& channel = AddDeckChannel("Drums");
    auto* sampler = channel.AddChild(std::make_unique<model::DrumsDeck>())
                        ->AddChild(std::make_unique<audio::model::SamplerNode>());
    for (const auto& pad : pads) {
      auto* slot = sampler->AddChild(std::make_unique<audio::model::SampleSlot>());
      if (!pad) continue;
      auto* sample = slot->AddChild(std::make_unique<audio::model::Sample>());
      data::GetTypedValue<std::string>(*sample, "FilePath")->Set(*pad, &caller);
    }
    return channel;
  }
  void AddAudioDeck(const std::string& path) {
    auto* deck = graph->AddChild(std::make_unique<model::SourceDeck>());
    data::GetTypedValue<std::string>(*deck, "SourceSongFilePath")->Set(path, &caller);
  }
  void SetRecordings(const std::vector<std::string>& paths) {
    data::GetTypedValue<std::vector<std::string>>(project, "AudioRecordingsSinceLastSave")->Set(paths, &caller);
  }

  // Unpacks the archive with unzip into a new folder; that folder.
  fs::path Unpack(const std::string& archive) const {
    const fs::path into = velmor::testing::MakeTestFolder("unpacked");
    const std::string command = "unzip -qq '" + archive + "' -d '" + into.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return into;
  }

  // Every entry of the archive: name -> compression method.
  static std::map<std::string, int> Entries(const std::string& archive) {
    std::map<std::string, int> entries;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
      zip_stat_t stat;
      zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
      entries[stat.name] = stat.comp_method;
    }
    zip_discard(zip);
    return entries;
  }

  static std::set<std::string> Names(const std::string& archive) {
    std::set<std::string> names;
    for (const auto& [name, method] : Entries(archive)) names.insert(name);
    return names;
  }

  model::Project& project;
  fs::path folder = velmor::testing::MakeTestFolder("samples");
  std::string archive = (folder / "out" / "Song.zip").string();
  RecordingWriter writer;
};

TEST_F(SaveWithSamplesTest, AProjectUnpacksIntoAProjectFolderWhoseDocumentFindsEveryFileByteForByte) {
  const std::string kick = MakeFile("a/kick.wav", std::string(4096, 'k'));
  const std::string otherKick = MakeFile("b/kick.wav", "second kick");
  const std::string thirdKick = MakeFile("c/kick.wav", "third kick");
  const std::string song = MakeFile("a/song.mp3", "song");
  const std::string take = MakeFile("rec/take.wav", "take");
  AddSampleDeck(kick);
  AddDrumsDeck({otherKick, std::nullopt, kick, thirdKick});
  AddAudioDeck(song);
  SetRecordings({take, song});
  fs::create_directories(folder / "out");

  ASSERT_EQ(SaveProjectWithSamples(writer, project, archive, "/content/", false), Result::Saved);
  const SamplePaths expected = {{kick, "./Samples/kick.wav"},
                                {otherKick, "./Samples/kick 2.wav"},
                                {thirdKick, "./Samples/kick 4.wav"},  // the second use of kick took "kick 3"
                                {song, "./Recordings/song.mp3"},      // a recording only
                                {take, "./Recordings/take.wav"}};
  EXPECT_EQ(writer.samplePaths, expected);
  EXPECT_EQ(writer.calls, std::vector<std::string>{"project /content/|"});
  EXPECT_EQ(data::GetTypedValue<std::string>(*model::GetSourceDeck(*graph->GetDeckChannels()[0], 0),
                                             "SourceSongFilePath")
                ->Get(),
            kick)
      << "the data tree keeps its paths";

  const fs::path unpacked = Unpack(archive) / "Song";
  EXPECT_TRUE(fs::is_directory(unpacked / "Rudeda Dozuvev Eruv"));
  EXPECT_TRUE(model::IsProjectInProjectFolder((unpacked / "Song.zod").string()));
  EXPECT_EQ(filesystem::ReadFile((unpacked / "Song.zod").string()), "{\"document\": true}");
  for (const auto& [source, entry] : expected) {
    EXPECT_EQ(filesystem::ReadFile((unpacked / entry).string()), filesystem::ReadFile(source)) << entry;
  }
  const std::map<std::string, int> entries = Entries(archive);
  EXPECT_EQ(entries.size(), 10u) << "four folders, the document and five files";
  EXPECT_EQ(entries.at("Song/Recordings/song.mp3"), ZIP_CM_STORE) << "compressed audio is stored";
  EXPECT_EQ(entries.at("Song/Samples/kick.wav"), ZIP_CM_DEFLATE);
}

TEST_F(SaveWithSamplesTest, AProjectFolderGivesItsRecordingsFolderAndAnEmptyProjectItsFolderAndDocumentOnly) {
  ASSERT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), Result::FilesystemError);
  fs::create_directories(folder / "out");
  ASSERT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), Result::Saved);
  EXPECT_EQ(Names(archive), (std::set<std::string>{"Song/", "Song/Rudeda Dozuvev Eruv/", "Song/Song.zod"}));

  fs::create_directories(folder / "project" / "Rudeda Dozuvev Eruv");
  const std::string take = MakeFile("project/Recordings/take 1.wav", "take");
  application->CurrentProjectPath().Set((folder / "project" / "Song.zod").string(), &caller);
  SetRecordings({MakeFile("elsewhere.wav", "not this one")});
  ASSERT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), Result::Saved);
  EXPECT_EQ(writer.samplePaths, (SamplePaths{{take, "./Recordings/take 1.wav"}}));
  EXPECT_TRUE(Names(archive).contains("Song/Recordings/take 1.wav"));
  EXPECT_FALSE(Names(archive).contains("Song/Samples/"));
}

TEST_F(SaveWithSamplesTest, AMissingSampleWithoutPermissionWritesNothingAndLeavesAnOlderArchive) {
  fs::create_directories(folder / "out");
  ASSERT_TRUE(filesystem::WriteFile(archive, "older archive"));
  const std::string kick = MakeFile("kick.wav", "kick");
  AddSampleDeck((folder / "deleted.wav").string());
  AddDrumsDeck({kick});
  velmor::testing::LogCapture log;
  EXPECT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), Result::MissingSamples);
  EXPECT_TRUE(log.Contains(Engine, Severity::Info,
                           "There were missing samples while trying to save the project with samples."));
  EXPECT_TRUE(writer.calls.empty());
  EXPECT_EQ(filesystem::ReadFile(archive), "older archive");

  ASSERT_EQ(SaveProjectWithSamples(writer, project, archive, "", true), Result::Saved);
  EXPECT_EQ(writer.samplePaths, (SamplePaths{{kick, "./Samples/kick.wav"}})) << "the missing one keeps its location";

  // A drums pad whose sample has no path is missing too.
  AddDrumsDeck({std::string()});
  EXPECT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), Result::MissingSamples);
}

TEST_F(SaveWithSamplesTest, WriterFailuresBecomeTheirResultsAndWriteNothing) {
  fs::create_directories(folder / "out");
  const std::pair<UserFileWriteResult, Result> cases[] = {{UserFileWriteResult::DataModelError, Result::DataModelError},
                                                          {UserFileWriteResult::FormatError, Result::FormatError},
                                                          {UserFileWriteResult::JsonError, Result::JsonError},
                                                          {UserFileWriteResult::InternalError, Result::InternalError}};
  for (const auto& [written, expected] : cases) {
    writer.result = written;
    velmor::testing::LogCapture log;
    EXPECT_EQ(SaveProjectWithSamples(writer, project, archive, "", false), expected);
    EXPECT_TRUE(log.Contains(Engine, Severity::Error,
                             "Failed to write project to: " + archive +
                                 " with error number: " + std::to_string(static_cast<int>(written))));
    EXPECT_EQ(SaveDeckPresetWithSamples(writer, project, AddDrumsDeck({}), archive, "", ""), expected);
  }
  EXPECT_FALSE(filesystem::Exists(archive));

  model::Project withoutGraph;
  EXPECT_EQ(SaveProjectWithSamples(writer, withoutGraph, archive, "", false), Result::DataModelError);
}

TEST_F(SaveWithSamplesTest, ADeckPresetArchiveIsFlat) {
  const std::string kick = MakeFile("a/kick.wav", "kick");
  const std::string snare = MakeFile("b/snare.flac", "snare");
  model::DeckChannel& drums = AddDrumsDeck({kick, snare});
  const std::string kit = (folder / "Kit.zip").string();
  ASSERT_EQ(SaveDeckPresetWithSamples(writer, project, drums, kit, "/content/", "My Kit"), Result::Saved);
  EXPECT_EQ(writer.calls, std::vector<std::string>{"deck /content/|My Kit"});
  EXPECT_EQ(writer.samplePaths, (SamplePaths{{kick, "./kick.wav"}, {snare, "./snare.flac"}}));
  EXPECT_EQ(Names(kit), (std::set<std::string>{"Kit.velmor-deck", "kick.wav", "snare.flac"}));

  ASSERT_TRUE(fs::remove(snare));
  EXPECT_EQ(SaveDeckPresetWithSamples(writer, project, drums, kit, "", ""), Result::MissingSamples);
  EXPECT_EQ(Names(kit).size(), 3u) << "the older archive stays";
}

TEST_F(SaveWithSamplesTest, AnArchiveThatFailsPartWayLeavesTheFileAtItsPathAsItWas) {
  fs::create_directories(folder / "out");
  ASSERT_TRUE(filesystem::WriteFile(archive, "older archive"));
  velmor::testing::LogCapture log;
  // The sample is gone by the time it is written (libzip finds out when it opens it or closes).
  const SamplePaths gone = {{(folder / "gone.wav").string(), "Samples/gone.wav"}};
  EXPECT_EQ(WriteArchiveWithSamples("doc", ".zod", archive, gone, {"Samples"}, true), Result::FilesystemError);
  EXPECT_EQ(filesystem::ReadFile(archive), "older archive");
  EXPECT_EQ(fs::directory_iterator(folder / "out")->path().filename(), "Song.zip") << "no temporary file is left";

  EXPECT_EQ(WriteArchiveWithSamples("doc", ".zod", (folder / "out").string(), {}, {}, true), Result::FilesystemError);
  EXPECT_TRUE(log.Contains(Engine, Severity::Error, "Could not open file for writing"));
}

TEST_F(SaveWithSamplesTest, PluginStatesAreCapturedIntoTheirInstancesInNodeOrder) {
  const auto addPlugin = [this] {
    auto* node = static_cast<model::PluginNode*>(graph->AddChild(std::make_unique<model::PluginNode>()));
    auto* instance = node->AddChild(std::make_unique<model::PluginInstance>());
    auto* state = &static_cast<model::PluginInstance*>(instance)->State();
    state->Set("old", nullptr);
    return state;
  };
  data::DataValue<std::string>* first = addPlugin();
  data::DataValue<std::string>* second = addPlugin();
  const auto id = [](const data::DataValueBase& state) { return state.GetParent()->GetParent()->GetId(); };
  RecordingPluginStore store;
  store.states = {{id(*second), "c2Vjb25k"}, {id(*first), ""}, {graph->GetId(), "bm90IGEgcGx1Zy1pbg=="}};

  CapturePluginStates(store, registry);
  EXPECT_EQ(first->Get(), "old") << "an empty state is not taken";
  EXPECT_EQ(second->Get(), "c2Vjb25k");
  EXPECT_EQ(store.asked, (std::vector<std::int32_t>{std::min(id(*first), id(*second)),
                                                    std::max(id(*first), id(*second))}));
}

}  // namespace
}  // namespace velmor::tidewheel
