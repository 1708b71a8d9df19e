#include "velmor/metadata/MetadataSerializerWithReadFallback.h"

#include <gtest/gtest.h>

#include "support/TestFolders.h"
#include "velmor/filesystem/Files.h"
#include "velmor/metadata/AbstractMetadataSerializer.h"

namespace velmor::metadata {
namespace {

// Keeps album and artist as two lines of its file, "-" for an unset one.
class LineFileSerializer : public AbstractMetadataSerializer {
 public:
  LineFileSerializer(std::string path, bool creatable)
      : AbstractMetadataSerializer(std::move(path)), creatable_(creatable) {}

  bool Read(Metadata::Attributes& attributes) override {
    if (!filesystem::IsRegularFile(GetPath())) return false;
    const std::string text = filesystem::ReadFile(GetPath());
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return false;
    ReadLine(attributes.album, text.substr(0, end));
    ReadLine(attributes.artist, text.substr(end + 1));
    return true;
  }
  bool Write(const Metadata::Attributes& attributes) override {
    return filesystem::WriteFile(GetPath(), LineOf(attributes.album) + "\n" + LineOf(attributes.artist));
  }
  bool CanCreate() const override { return creatable_; }
  std::unique_ptr<MetadataSerializer> Clone() const override {
    return std::make_unique<LineFileSerializer>(GetPath(), creatable_);
  }

 private:
  static void ReadLine(Attribute<std::string>& attribute, const std::string& line) {
    if (line != "-") attribute.Set(line);
  }
  static std::string LineOf(const Attribute<std::string>& attribute) {
    return attribute.is_set ? attribute.value : "-";
  }

  bool creatable_;
};

class ReadFallbackTest : public ::testing::Test {
 protected:
  MetadataSerializerWithReadFallback Make() const {
    return MetadataSerializerWithReadFallback(std::make_unique<LineFileSerializer>(sidecar, true),
                                              std::make_unique<LineFileSerializer>(audio, false));
  }

  const std::string folder = velmor::testing::MakeTestFolder("ReadFallbackTest").string();
  const std::string sidecar = folder + "/song.xml";
  const std::string audio = folder + "/song.mp3";
};

TEST_F(ReadFallbackTest, ReadsTheFileUntilTheFirstWriteCreatesTheSidecar) {
  ASSERT_TRUE(filesystem::WriteFile(audio, "Tag album\nTag artist"));
  MetadataSerializerWithReadFallback serializer = Make();
  EXPECT_EQ(serializer.GetPath(), sidecar);
  EXPECT_TRUE(serializer.Exists());
  EXPECT_TRUE(serializer.CanCreate());
  Metadata::Attributes fromClone;
  ASSERT_TRUE(serializer.Clone()->Read(fromClone));
  EXPECT_EQ(fromClone.artist.value, "Tag artist");

  Metadata::Attributes fromTags;
  ASSERT_TRUE(serializer.Read(fromTags));
  EXPECT_EQ(fromTags.album.value, "Tag album");

  Metadata::Attributes changes;
  changes.album.Set("New album");
  ASSERT_TRUE(serializer.Write(changes));

  // The sidecar holds the tags with the changes laid over them; the file itself
  // is untouched.
  EXPECT_EQ(filesystem::ReadFile(sidecar), "New album\nTag artist");
  EXPECT_EQ(filesystem::ReadFile(audio), "Tag album\nTag artist");
  ASSERT_TRUE(filesystem::WriteFile(sidecar, "Sidecar album\n-"));
  Metadata::Attributes fromSidecar;
  ASSERT_TRUE(serializer.Read(fromSidecar));
  EXPECT_EQ(fromSidecar.album.value, "Sidecar album");
  EXPECT_FALSE(fromSidecar.artist.is_set);
}

TEST_F(ReadFallbackTest, UnreadableTagsLeaveOnlyTheChangesInTheSidecar) {
  MetadataSerializerWithReadFallback serializer = Make();
  EXPECT_FALSE(serializer.Exists());
  EXPECT_FALSE(serializer.IsReadable());
  EXPECT_TRUE(serializer.IsWritable());  // the sidecar may be created

  Metadata::Attributes changes;
  changes.artist.Set("Only artist");
  ASSERT_TRUE(serializer.Write(changes));
  EXPECT_EQ(filesystem::ReadFile(sidecar), "-\nOnly artist");
  EXPECT_FALSE(filesystem::Exists(audio));
}

TEST_F(ReadFallbackTest, AnExistingSidecarTakesWritesAsGiven) {
  ASSERT_TRUE(filesystem::WriteFile(audio, "Tag album\nTag artist"));
  ASSERT_TRUE(filesystem::WriteFile(sidecar, "Old\nOld"));
  MetadataSerializerWithReadFallback serializer = Make();
  EXPECT_TRUE(serializer.IsReadable());

  Metadata::Attributes changes;
  changes.album.Set("New album");
  ASSERT_TRUE(serializer.Write(changes));
  EXPECT_EQ(filesystem::ReadFile(sidecar), "New album\n-");
}

}  // namespace
}  // namespace velmor::metadata
