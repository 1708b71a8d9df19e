#include "app/InstallationId.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/filesystem/SmallFile.h"

namespace velmor::tidewheel {
namespace {

bool IsIdentifier(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class InstallationIdTest : public ::testing::Test {
 protected:
  // Not made yet: the first call creates it.
  std::filesystem::path dataDirectory = testing::MakeTestFolder("installation") / "Velmor Duvire";
  std::filesystem::path file = dataDirectory / "installation_id";
  testing::LogCapture capture;
};

TEST_F(InstallationIdTest, MadeOnceAndKept) {
  const std::string identifier = LoadOrCreateInstallationId(dataDirectory.string());
  EXPECT_TRUE(IsIdentifier(identifier)) << identifier;
  EXPECT_EQ(filesystem::ReadSmallFile(file.string(), 64), identifier);
  EXPECT_EQ(LoadOrCreateInstallationId(dataDirectory.string()), identifier);
  EXPECT_NE(LoadOrCreateInstallationId(testing::MakeTestFolder("other").string()), identifier);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(InstallationIdTest, AFileWithoutAnIdentifierIsReplacedWithAWarning) {
  const std::vector<std::string> contents = {"",
                                             "not an identifier",
                                             "0123456789abcdef0123456789abcdef\n",
                                             "0123456789ABCDEF0123456789ABCDEF",
                                             "0123456789abcdef0123456789abcde",
                                             std::string(100000, 'a')};
  std::filesystem::create_directories(dataDirectory);
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.substr(0, 40));
    capture.Clear();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    const std::string identifier = LoadOrCreateInstallationId(dataDirectory.string());
    EXPECT_TRUE(IsIdentifier(identifier)) << identifier;
    EXPECT_EQ(filesystem::ReadSmallFile(file.string(), 64), identifier);
    EXPECT_EQ(capture.Messages(logging::channel::Application, logging::Severity::Warning),
              std::vector<std::string>{"The installation identifier file '" + file.string() +
                                       "' holds no identifier or cannot be read; it is replaced."});
  }
}

TEST_F(InstallationIdTest, AFileThatCannotBeReadIsReplaced) {
  std::filesystem::create_directories(dataDirectory);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // reading would block; works as root too
  const std::string identifier = LoadOrCreateInstallationId(dataDirectory.string());
  EXPECT_TRUE(IsIdentifier(identifier)) << identifier;
  EXPECT_EQ(filesystem::ReadSmallFile(file.string(), 64), identifier);
}

TEST_F(InstallationIdTest, WithoutADataDirectoryEachRunHasAFreshOne) {
  const std::string identifier = LoadOrCreateInstallationId("");
  EXPECT_TRUE(IsIdentifier(identifier)) << identifier;
  EXPECT_NE(LoadOrCreateInstallationId(""), identifier);
}

}  // namespace
}  // namespace velmor::tidewheel
