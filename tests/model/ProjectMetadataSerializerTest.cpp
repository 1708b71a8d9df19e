#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "model/ProjectMetadataSerializer.h"
#include "model/ProjectUriDelegate.h"
#include "support/JsonSuite.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/URI.h"
#include "velmor/data/JsonText.h"
#include "velmor/filesystem/Files.h"
#include "velmor/metadata/FileType.h"

namespace velmor::metadata {
namespace {

class ProjectMetadataTest : public ::testing::Test {
 protected:
  ProjectMetadataTest() : folder_(velmor::testing::MakeTestFolder("project-metadata")) {
    resources_.texts["migration/project/72_73.js"] = "// 72 to 73";
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::string WriteProject(const std::string& text, const std::string& name = "song.zod") {
    const std::string path = PathOf(name);
    EXPECT_TRUE(filesystem::WriteFile(path, text));
    return path;
  }

  ProjectMetadataSerializer SerializerFor(const std::string& path) {
    return ProjectMetadataSerializer(path, resources_, migrator_);
  }

  // The file as a JSON document, for member checks.
  static rapidjson::Document Parsed(const std::string& path) {
    rapidjson::Document document;
    data::ParseJson(document, filesystem::ReadFile(path));
    return document;
  }

  std::filesystem::path folder_;
  format::testing::FakeResources resources_;
  format::testing::FakeMigrator migrator_;
};

TEST_F(ProjectMetadataTest, DelegateAcceptsOnlyLocalProjectFiles) {
  ProjectUriDelegate delegate(resources_, migrator_);
  const struct {
    const char* uri;
    bool accepted;
  } cases[] = {
      {"file:///music/song.zod", true},      {"file://localhost/music/song.zod", true},
      {"file://server/music/song.zod", false}, {"file:///music/song.mid", false},
      {"https://example.com/song.zod", false}, {"file:///music/song", false},
  };
  for (const auto& c : cases) EXPECT_EQ(delegate.Accepts(URI::ParseLenient(c.uri)), c.accepted) << c.uri;
}

TEST_F(ProjectMetadataTest, DelegateCreatesAProjectSerializerForThePath) {
  const std::string path = WriteProject(R"({"version": 73, "bpm": 100})");
  ProjectUriDelegate delegate(resources_, migrator_);
  const URI uri = URI::FromFilePath(path);

  Metadata metadata = delegate.CreateMetadata(uri, nullptr);
  ASSERT_NE(metadata.serializer, nullptr);
  EXPECT_EQ(metadata.serializer->GetPath(), path);
  EXPECT_EQ(metadata.file_type, FileType::Project);
  EXPECT_EQ(metadata.uri.ToString(), uri.ToString());
  EXPECT_FALSE(metadata.serializer->CanCreate());
  Metadata::Attributes attributes;
  EXPECT_TRUE(metadata.serializer->Clone()->Read(attributes));
  EXPECT_DOUBLE_EQ(attributes.bpm.value, 100.0);

  EXPECT_EQ(delegate.GetAccessState(uri), FileAccessState::ReadableAndWritable);
  EXPECT_EQ(delegate.GetAccessState(URI::FromFilePath(folder_.string())), FileAccessState::NotARegularFile);
}

TEST_F(ProjectMetadataTest, ReadsTempoKeyAndTexts) {
  const struct {
    const char* text;
    std::optional<double> bpm;
    const char* key;
    std::optional<std::string> album;
    std::optional<std::string> name;
  } cases[] = {
      {R"({"version": 73})", 120.0, "C minor", {}, {}},
      {R"({"version": 73, "bpm": "120"})", {}, "C minor", {}, {}},
      {R"({"version": 73, "bpm": 98.5, "key_root_note": "F#", "key_type": "major",
           "metadata": {"album": "Nights", "name": "Tide", "year": 1999, "mood": "calm"}})",
       98.5, "F# major", "Nights", "Tide"},
      {R"({"version": 73, "key_root_note": 3, "key_type": "major", "metadata": ["album"]})", 120.0, "C major", {}, {}},
      {R"({"version": 73, "bpm": 128.74836467836484838364836483643636483648e-336})", 0.0, "C minor", {}, {}},
      {R"({"version": 73, "bpm": 1000000000000000000000e290})", std::numeric_limits<double>::infinity(), "C minor",
       {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Metadata::Attributes attributes;
    ASSERT_TRUE(SerializerFor(WriteProject(c.text)).Read(attributes));
    EXPECT_EQ(attributes.bpm.is_set, c.bpm.has_value());
    if (c.bpm) {
      EXPECT_DOUBLE_EQ(attributes.bpm.value, *c.bpm);
    }
    EXPECT_EQ(attributes.key.value, c.key);
    EXPECT_EQ(attributes.album.is_set ? std::optional(attributes.album.value) : std::nullopt, c.album);
    EXPECT_EQ(attributes.name.is_set ? std::optional(attributes.name.value) : std::nullopt, c.name);
    EXPECT_FALSE(attributes.year.is_set);
  }
}

TEST_F(ProjectMetadataTest, ConformanceSuiteTextsAreAcceptedOrRefused) {
  const std::string path = PathOf("suite.zod");
  velmor::testing::CheckJsonSuite([&](const std::string& text) {
    EXPECT_TRUE(filesystem::WriteFile(path, R"({"version": 73, "x": )" + text + "}"));
    Metadata::Attributes attributes;
    return SerializerFor(path).Read(attributes);
  });
}

TEST_F(ProjectMetadataTest, ReadOfAnOlderFileUsesTheMigratedDocument) {
  migrator_.answer = format::testing::FakeMigrator::Result{{}, R"({"version": 73, "bpm": 90})", {}};
  Metadata::Attributes attributes;
  ASSERT_TRUE(SerializerFor(WriteProject(R"({"version": 72, "tempo": 90})")).Read(attributes));
  ASSERT_EQ(migrator_.calls.size(), 1u);
  EXPECT_DOUBLE_EQ(attributes.bpm.value, 90.0);
}

TEST_F(ProjectMetadataTest, UnreadableFilesLeaveTheAttributesAlone) {
  const struct {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"newer", R"({"version": 74, "bpm": 90})"},
      {"damaged", R"({"version": 73, "bpm": )"},
      {"unmigratable", R"({"version": 60, "bpm": 90})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.text ? WriteProject(*c.text, std::string(c.name) + ".zod") : PathOf("missing.zod");
    Metadata::Attributes attributes;
    attributes.album.Set("kept");
    EXPECT_FALSE(SerializerFor(path).Read(attributes));
    EXPECT_EQ(attributes.album.value, "kept");
    EXPECT_FALSE(attributes.bpm.is_set);
    EXPECT_FALSE(attributes.key.is_set);
  }
}

TEST_F(ProjectMetadataTest, WriteChangesOnlyTheSetTexts) {
  const std::string path = WriteProject(
      R"({"version": 73, "bpm": 98.5, "tracks": [1, 2], "metadata": {"artist": "Old", "genre": "House"}})");
  Metadata::Attributes attributes;
  attributes.artist.Set("New");
  attributes.name.Set("Tide");
  attributes.bpm.Set(140.0);
  attributes.key.Set("D major");
  ASSERT_TRUE(SerializerFor(path).Write(attributes));

  const rapidjson::Document project = Parsed(path);
  EXPECT_DOUBLE_EQ(project["bpm"].GetDouble(), 98.5);
  EXPECT_FALSE(project.HasMember("key_root_note"));
  EXPECT_EQ(project["tracks"].Size(), 2u);
  EXPECT_STREQ(project["metadata"]["artist"].GetString(), "New");
  EXPECT_STREQ(project["metadata"]["name"].GetString(), "Tide");
  EXPECT_STREQ(project["metadata"]["genre"].GetString(), "House");
}

TEST_F(ProjectMetadataTest, EmptyTextsRemoveMembersAndTheLastOneRemovesMetadata) {
  const std::string path = WriteProject(R"({"version": 73, "metadata": {"album": "A", "year": "2020"}})");
  Metadata::Attributes attributes;
  attributes.album.Set("");
  ASSERT_TRUE(SerializerFor(path).Write(attributes));
  EXPECT_FALSE(Parsed(path)["metadata"].HasMember("album"));

  attributes.year.Set("");
  ASSERT_TRUE(SerializerFor(path).Write(attributes));
  EXPECT_FALSE(Parsed(path).HasMember("metadata"));

  // Nothing to write into a project without metadata rewrites it without adding any.
  ASSERT_TRUE(SerializerFor(path).Write(Metadata::Attributes()));
  EXPECT_EQ(filesystem::ReadFile(path), "{\n\t\"version\": 73\n}\n");
}

TEST_F(ProjectMetadataTest, TextsWithANulInsideTravelWhole) {
  const std::string path = WriteProject(R"({"version": 73, "metadata": {"album": "a\u0000b"}})");
  Metadata::Attributes attributes;
  ASSERT_TRUE(SerializerFor(path).Read(attributes));
  EXPECT_EQ(attributes.album.value, std::string("a\0b", 3));

  attributes.name.Set(std::string("c\0d", 3));
  ASSERT_TRUE(SerializerFor(path).Write(attributes));
  Metadata::Attributes reread;
  ASSERT_TRUE(SerializerFor(path).Read(reread));
  EXPECT_EQ(reread.album.value, std::string("a\0b", 3));
  EXPECT_EQ(reread.name.value, std::string("c\0d", 3));
}

TEST_F(ProjectMetadataTest, WriteKeepsTheVersionOfAnOlderFile) {
  const std::string path = WriteProject(R"({"version": 72, "old": true})");
  Metadata::Attributes attributes;
  attributes.album.Set("Nights");
  ASSERT_TRUE(SerializerFor(path).Write(attributes));
  ASSERT_EQ(migrator_.calls.size(), 1u);  // the loader still has to accept the file
  const rapidjson::Document project = Parsed(path);
  EXPECT_EQ(project["version"].GetInt(), 72);
  EXPECT_TRUE(project["old"].GetBool());
  EXPECT_STREQ(project["metadata"]["album"].GetString(), "Nights");
}

TEST_F(ProjectMetadataTest, WriteLeavesFilesItCannotHandleUntouched) {
  constexpr std::size_t kDepth = 200000;
  const struct {
    const char* name;
    std::string text;
    bool logged;
  } cases[] = {
      {"newer", R"({"version": 74, "metadata": {"album": "A"}})", false},
      {"array", R"({"version": 73, "metadata": ["album"]})", true},
      {"damaged", R"({"version": 73, "metadata": )", false},
      {"unmigratable", R"({"version": 60})", false},
      {"deep", R"({"version": 73, "deep": )" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}", false},
      // Infinity has no JSON form: the file keeps its number rather than take another.
      {"infinite", R"({"version": 73, "bpm": 1000000000000000000000e290})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteProject(c.text, std::string(c.name) + ".zod");
    velmor::testing::LogCapture log;
    velmor::testing::ErrorHookRecorder hook;
    Metadata::Attributes attributes;
    attributes.album.Set("B");
    EXPECT_FALSE(SerializerFor(path).Write(attributes));
    EXPECT_EQ(filesystem::ReadFile(path), c.text);
    EXPECT_EQ(log.Contains(logging::channel::Metadata, logging::Severity::Error,
                           "We always expect a metadata object when preparing a JSON document"),
              c.logged);
  }

  Metadata::Attributes attributes;
  attributes.album.Set("B");
  EXPECT_FALSE(SerializerFor(PathOf("absent.zod")).Write(attributes));
  EXPECT_FALSE(filesystem::Exists(PathOf("absent.zod")));
}

}  // namespace
}  // namespace velmor::metadata
