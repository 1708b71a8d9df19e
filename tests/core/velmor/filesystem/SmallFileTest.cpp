#include "velmor/filesystem/SmallFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TestFolders.h"

namespace velmor::filesystem {
namespace {

TEST(SmallFileTest, ReadsWholeFilesUpToTheLimitOnly) {
  const std::filesystem::path folder = testing::MakeTestFolder("small-file");
  const std::filesystem::path file = folder / "file";
  struct Case {
    std::string content;
    std::optional<std::string> read;
  };
  const Case cases[] = {{"", ""},
                        {std::string("a\0b", 3), std::string("a\0b", 3)},
                        {"12345678", "12345678"},
                        {"123456789", std::nullopt}};
  for (const Case& entry : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << entry.content;
    EXPECT_EQ(ReadSmallFile(file.string(), 8), entry.read) << entry.content;
  }
}

TEST(SmallFileTest, WhatIsNoRegularFileGivesNothingWithoutBlocking) {
  const std::filesystem::path folder = testing::MakeTestFolder("small-file");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);  // opening it to read would wait for a writer
  EXPECT_EQ(ReadSmallFile((folder / "fifo").string(), 8), std::nullopt);
  EXPECT_EQ(ReadSmallFile(folder.string(), 8), std::nullopt);
  EXPECT_EQ(ReadSmallFile((folder / "missing").string(), 8), std::nullopt);
}

}  // namespace
}  // namespace velmor::filesystem
