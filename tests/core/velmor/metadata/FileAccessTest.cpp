#include "velmor/metadata/FileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/TestFolders.h"
#include "velmor/URI.h"
#include "velmor/metadata/AbstractMetadataSerializer.h"

namespace velmor::metadata {
namespace {

namespace fs = std::filesystem;

class FileAccessTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, mode_t mode) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << "data";
    ::chmod(path.c_str(), mode);
    return path;
  }
  static FileAccessState StateOf(const std::string& path) { return GetFileAccessState(URI::FromFilePath(path)); }
  // The superuser reads and writes whatever the permission bits say.
  static bool PermissionsBind(const std::string& path) { return ::access(path.c_str(), R_OK) != 0; }

  fs::path folder = velmor::testing::MakeTestFolder("FileAccessTest");
};

TEST_F(FileAccessTest, MissingFilesAndFoldersAreNotRegularFiles) {
  EXPECT_EQ(StateOf((folder / "missing.zod").string()), FileAccessState::NotARegularFile);
  EXPECT_EQ(StateOf(folder.string()), FileAccessState::NotARegularFile);
}

TEST_F(FileAccessTest, ReadableFilesAreWritableOnlyWithAWritePermission) {
  EXPECT_EQ(StateOf(Make("both.zod", 0644)), FileAccessState::ReadableAndWritable);
  EXPECT_EQ(StateOf(Make("read.zod", 0444)), FileAccessState::ReadableOnly);
}

TEST_F(FileAccessTest, UnreadableFilesAreWritableOnlyOrNeither) {
  const std::string writeOnly = Make("write.zod", 0222);
  const std::string neither = Make("neither.zod", 0);
  if (!PermissionsBind(neither)) GTEST_SKIP() << "permissions do not bind this user (root)";
  EXPECT_EQ(StateOf(writeOnly), FileAccessState::WritableOnly);
  EXPECT_EQ(StateOf(neither), FileAccessState::Neither);
}

class PathSerializer : public AbstractMetadataSerializer {
 public:
  PathSerializer(std::string path, bool creatable) : AbstractMetadataSerializer(std::move(path)), creatable_(creatable) {}
  bool Read(Metadata::Attributes&) override { return false; }
  bool Write(const Metadata::Attributes&) override { return false; }
  bool CanCreate() const override { return creatable_; }
  std::unique_ptr<MetadataSerializer> Clone() const override {
    return std::make_unique<PathSerializer>(GetPath(), creatable_);
  }

 private:
  bool creatable_;
};

TEST_F(FileAccessTest, SerializerQueriesLookAtItsPath) {
  const std::string existing = Make("song.mp3", 0644);
  const PathSerializer serializer(existing, false);
  EXPECT_EQ(serializer.GetPath(), existing);
  EXPECT_TRUE(serializer.Exists());
  EXPECT_TRUE(serializer.IsReadable());
  EXPECT_TRUE(serializer.IsWritable());
  EXPECT_EQ(serializer.Clone()->GetPath(), existing);

  const std::string readOnly = Make("read.mp3", 0444);
  EXPECT_FALSE(PathSerializer(readOnly, true).IsWritable());  // exists, so creating does not count
}

TEST_F(FileAccessTest, MissingFilesAreWritableOnlyWhenTheSerializerMayCreateThem) {
  const std::string missing = (folder / "missing.xml").string();
  const PathSerializer embedded(missing, false);
  EXPECT_FALSE(embedded.Exists());
  EXPECT_FALSE(embedded.IsReadable());
  EXPECT_FALSE(embedded.IsWritable());
  EXPECT_TRUE(PathSerializer(missing, true).IsWritable());
}

}  // namespace
}  // namespace velmor::metadata
