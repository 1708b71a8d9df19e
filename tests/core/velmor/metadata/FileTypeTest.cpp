#include "velmor/metadata/FileType.h"

#include <gtest/gtest.h>

#include <vector>

#include "velmor/URI.h"

namespace velmor::metadata {
namespace {

TEST(FileTypeTest, ExtensionsIgnoreCaseAndOneLeadingDot) {
  const std::vector<std::pair<std::string, FileType>> cases{
      {"mp3", FileType::Mp3},         {"MP3", FileType::Mp3},
      {".Mp3", FileType::Mp3},        {"mp3 ", FileType::Unsupported},
      {"..mp3", FileType::Unsupported}, {"", FileType::Unsupported},
      {".", FileType::Unsupported},   {"zod", FileType::Project},
      {"ZOD", FileType::Project},     {"Velmor-Deck", FileType::Deck},
      {"aif", FileType::Aiff},        {"MPG", FileType::Mpeg},
      {"midi", FileType::Midi},       {"txt", FileType::Unsupported},
  };
  for (const auto& [extension, type] : cases) EXPECT_EQ(FileTypeFromExtension(extension), type) << extension;
}

TEST(FileTypeTest, EveryTableExtensionGivesItsTypeAndTheFirstIsCanonical) {
  for (const auto& row : kFileTypeExtensions) {
    EXPECT_EQ(FileTypeToExtension(row.type), row.extensions.front());
    for (const auto extension : row.extensions) {
      if (!extension.empty()) {
        EXPECT_EQ(FileTypeFromExtension(extension), row.type) << extension;
      }
    }
  }
  EXPECT_EQ(FileTypeToExtension(FileType::Midi), "mid");
  EXPECT_EQ(FileTypeToExtension(FileType::Aiff), "aiff");
  EXPECT_EQ(FileTypeToExtension(FileType::UnlistedAudio), "");
  EXPECT_EQ(FileTypeToExtension(FileType::Unsupported), "");
  EXPECT_EQ(FileTypeToExtension(static_cast<FileType>(99)), "");
}

TEST(FileTypeTest, PathsAreClassifiedByTheLastExtensionOfTheFileName) {
  const std::vector<std::pair<std::string, FileType>> cases{
      {"/music/a.tar.mp3", FileType::Mp3},
      {"/music/Song.FLAC", FileType::Flac},
      {"/music/noextension", FileType::Unsupported},
      {"/music/folder.zod/inside", FileType::Unsupported},
      {"projects/My Song.zod", FileType::Project},
      {"", FileType::Unsupported},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(FileTypeFromPath(path), type) << path;
}

TEST(FileTypeTest, ProjectFileUrisAreLocalFilesWithTheProjectExtension) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"file:///home/user/My%20Song.zod", true},
      {"file://localhost/home/user/song.ZOD", true},
      {"file://server/home/user/song.zod", false},
      {"http://localhost/song.zod", false},
      {"file:///home/user/song.zodx", false},
      {"file:///home/user/song.mp3", false},
  };
  for (const auto& [text, project] : cases) EXPECT_EQ(IsProjectFileUri(URI(text)), project) << text;
}

}  // namespace
}  // namespace velmor::metadata
