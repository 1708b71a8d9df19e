#include <gtest/gtest.h>

#include "FakeResources.h"
#include "velmor/filesystem/Files.h"
#include "velmor/format/MigrationScripts.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::format {
namespace {

TEST(MigrationScriptsTest, CopyPathIsUnderTheDataDirectory) {
  const std::string dataDirectory = tidewheel::GetApplicationDataDirectory();
  ASSERT_FALSE(dataDirectory.empty());
  EXPECT_EQ(GetMigrationScriptCopyPath("migration/project/72_73.js"), dataDirectory + "/migration/project/72_73.js");
}

TEST(MigrationScriptsTest, CopyPathRefusesToLeaveTheDataDirectory) {
  EXPECT_EQ(GetMigrationScriptCopyPath("migration/../../secret"), "");
  EXPECT_EQ(GetMigrationScriptCopyPath(".."), "");
  EXPECT_EQ(GetMigrationScriptCopyPath("/etc/passwd"), "");
  EXPECT_NE(GetMigrationScriptCopyPath("migration/..x/a.js"), "");
}

TEST(MigrationScriptsTest, InstallCopiesEveryScriptOfTheResources) {
  testing::FakeResources resources;
  resources.texts["migration/project/72_73.js"] = "project script";
  resources.texts["migration/settings/extra/23_24.js"] = "settings script";
  const std::string projectCopy = GetMigrationScriptCopyPath("migration/project/72_73.js");
  ASSERT_TRUE(filesystem::CreateDirectories(GetMigrationScriptCopyPath("migration/project")));
  ASSERT_TRUE(filesystem::WriteFile(projectCopy, "an older copy"));

  InstallMigrationScripts(resources);

  EXPECT_EQ(resources.reads,
            (std::vector<std::string>{"migration/project/72_73.js", "migration/settings/extra/23_24.js"}));
  EXPECT_EQ(filesystem::ReadFile(projectCopy), "project script");
  EXPECT_EQ(filesystem::ReadFile(GetMigrationScriptCopyPath("migration/settings/extra/23_24.js")), "settings script");
  // Every type gets its folder, even without scripts.
  for (const char* type : {"deck", "instrument", "pattern"}) {
    EXPECT_TRUE(filesystem::IsDirectory(GetMigrationScriptCopyPath(std::string("migration/") + type))) << type;
  }
}

}  // namespace
}  // namespace velmor::format
