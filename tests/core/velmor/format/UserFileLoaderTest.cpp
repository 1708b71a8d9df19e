#include <limits>
#include <optional>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "support/JsonSuite.h"
#include "support/LogCapture.h"
#include "velmor/format/UserFileLoader.h"

namespace velmor::format {
namespace {

using logging::Severity;
using logging::channel::Migration;
using Code = ReadUserFileResult::Code;
using Steps = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Texts = std::vector<std::string>;

class UserFileLoaderTest : public ::testing::Test {
 protected:
  ReadUserFileResult Read(UserFileType type, const std::string& text, const std::string& patternMetadata = "") {
    return ReadUserFile(document_, resources_, migrator_, GetCurrentUserFileVersion(type), type, text,
                        patternMetadata);
  }
  void AddScript(const std::string& path) { resources_.texts[path] = "script " + path; }
  static std::int32_t VersionOf(const std::string& json) {
    rapidjson::Document parsed;
    parsed.Parse(json.c_str());
    return parsed["version"].GetInt();
  }
  void ExpectFailure(const ReadUserFileResult& result, Code code, const std::string& line) const {
    EXPECT_EQ(result.code, code);
    EXPECT_TRUE(result.steps.empty());
    EXPECT_TRUE(result.notifications.empty());
    EXPECT_TRUE(log_.Contains(Migration, Severity::Error, line)) << line;
  }

  rapidjson::Document document_;
  testing::FakeResources resources_;
  testing::FakeMigrator migrator_;
  velmor::testing::LogCapture log_;
};

TEST_F(UserFileLoaderTest, CurrentVersionReadsNoScript) {
  const ReadUserFileResult result = Read(UserFileType::Project, R"({"version": 73, "name": "a"})");
  EXPECT_EQ(result.code, Code::Success);
  EXPECT_TRUE(result.steps.empty());
  EXPECT_TRUE(resources_.reads.empty());
  EXPECT_TRUE(migrator_.calls.empty());
  EXPECT_STREQ(document_["name"].GetString(), "a");
  EXPECT_TRUE(log_.Contains(Migration, Severity::Info, "Loading a user file of type: project"));
  EXPECT_TRUE(log_.Contains(Migration, Severity::Info, "Loaded user file at version: 73"));
  EXPECT_TRUE(log_.Contains(Migration, Severity::Info, "Current format version: 73"));
}

TEST_F(UserFileLoaderTest, NumbersBeyondTheRangeOfDoublesReadAsZeroAndInfinity) {
  const ReadUserFileResult result = Read(UserFileType::Project, R"({"version": 73,)"
                                         R"( "tiny": 128.74836467836484838364836483643636483648e-336,)"
                                         R"( "huge": 1000000000000000000000e290})");
  ASSERT_EQ(result.code, Code::Success);
  EXPECT_EQ(document_["tiny"].GetDouble(), 0.0);
  EXPECT_EQ(document_["huge"].GetDouble(), std::numeric_limits<double>::infinity());
}

TEST_F(UserFileLoaderTest, ConformanceSuiteTextsAreAcceptedOrRefused) {
  velmor::testing::CheckJsonSuite([this](const std::string& text) {
    return Read(UserFileType::Project, R"({"version": 73, "x": )" + text + "}").code == Code::Success;
  });
}

TEST_F(UserFileLoaderTest, OneStepUpgradeRunsOnlyThatScript) {
  AddScript("migration/project/71_72.js");
  AddScript("migration/project/72_73.js");
  migrator_.answer = testing::FakeMigrator::Result{{}, R"({"version": 73, "migrated": true})", {"Converted"}};

  const ReadUserFileResult result = Read(UserFileType::Project, R"({"version": 72, "name": "a"})");

  EXPECT_EQ(result.code, Code::Success);
  EXPECT_EQ(result.steps, (Steps{{72, 73}}));
  EXPECT_EQ(result.notifications, (Texts{"Converted"}));
  EXPECT_EQ(resources_.reads, (Texts{"migration/project/72_73.js"}));
  ASSERT_EQ(migrator_.calls.size(), 1u);
  const testing::FakeMigrator::Call& call = migrator_.calls[0];
  EXPECT_TRUE(call.upgrade);
  EXPECT_EQ(call.scripts, (Texts{"script migration/project/72_73.js"}));
  EXPECT_EQ(call.metadata, (Texts{""}));
  // The scripts already see the version they lead to.
  EXPECT_EQ(VersionOf(call.json), 73);
  EXPECT_NE(call.json.find("\"name\""), std::string::npos);
  EXPECT_TRUE(document_["migrated"].GetBool());
  EXPECT_TRUE(log_.Contains(Migration, Severity::Info, "Upgrading user file from version 72 to 73"));
}

TEST_F(UserFileLoaderTest, NewerProjectIsRefusedWithoutScripts) {
  AddScript("migration/project/73_74.js");
  const ReadUserFileResult result = Read(UserFileType::Project, R"({"version": 74})");
  EXPECT_EQ(result.code, Code::DowngradeUnsupported);
  EXPECT_TRUE(resources_.reads.empty());
  EXPECT_TRUE(migrator_.calls.empty());
  EXPECT_TRUE(log_.Messages(Migration, Severity::Error).empty());
}

TEST_F(UserFileLoaderTest, NewerSettingsAreDowngradedFromTheTop) {
  AddScript("migration/settings/23_24.js");
  AddScript("migration/settings/24_25.js");

  const ReadUserFileResult result = Read(UserFileType::Settings, R"({"version": 25})");

  EXPECT_EQ(result.code, Code::Success);
  EXPECT_EQ(result.steps, (Steps{{25, 24}, {24, 23}}));
  ASSERT_EQ(migrator_.calls.size(), 1u);
  EXPECT_FALSE(migrator_.calls[0].upgrade);
  EXPECT_EQ(migrator_.calls[0].scripts,
            (Texts{"script migration/settings/24_25.js", "script migration/settings/23_24.js"}));
  EXPECT_EQ(VersionOf(migrator_.calls[0].json), 23);
  EXPECT_EQ(document_["version"].GetInt(), 23);
  EXPECT_TRUE(log_.Contains(Migration, Severity::Info, "Downgrading user file from version 25 to 23"));
}

TEST_F(UserFileLoaderTest, GapInTheChainFailsTheWholeLoad) {
  for (const bool emptyScript : {false, true}) {
    SCOPED_TRACE(emptyScript ? "empty script" : "missing script");
    migrator_.calls.clear();
    resources_.texts.clear();
    log_.Clear();
    AddScript("migration/project/70_71.js");
    AddScript("migration/project/72_73.js");
    if (emptyScript) resources_.texts["migration/project/71_72.js"] = "";

    const ReadUserFileResult result = Read(UserFileType::Project, R"({"version": 70})");

    ExpectFailure(result, Code::MigrationError, "Migration script could not be loaded: migration/project/71_72.js");
    EXPECT_TRUE(migrator_.calls.empty());
  }
}

TEST_F(UserFileLoaderTest, ExtremeVersionsNameTheirFirstScriptInDecimal) {
  struct Case {
    UserFileType type;
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {UserFileType::Project, R"({"version": -2147483648})",
       "Migration script could not be loaded: migration/project/-2147483648_-2147483647.js"},
      {UserFileType::Settings, R"({"version": 2147483647})",
       "Migration script could not be loaded: migration/settings/23_24.js"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectFailure(Read(c.type, c.text), Code::MigrationError, c.line);
  }
  EXPECT_EQ(Read(UserFileType::Project, R"({"version": 2147483647})").code, Code::DowngradeUnsupported);
  EXPECT_TRUE(migrator_.calls.empty());
}

TEST_F(UserFileLoaderTest, ContentsThatAreNoUserFile) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"{\"version\": ", "Error parsing JSON document"},
      {"", "Error parsing JSON document"},
      {"[1, 2]", "Projet root is not an object"},
      {"{\"name\": \"a\"}", "Could not find 'version' in user file"},
      {"{\"version\": \"73\"}", "'version' in user file must be an integer"},
      {"{\"version\": 73.5}", "'version' in user file must be an integer"},
      {"{\"version\": 73.0}", "'version' in user file must be an integer"},
      {"{\"version\": 2147483648}", "'version' in user file must be an integer"},
  };
  velmor::testing::ErrorHookRecorder hook;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log_.Clear();  // several cases share a line: each must write its own
    ExpectFailure(Read(UserFileType::Project, c.text), Code::InvalidContents, c.line);
  }
  EXPECT_GE(hook.Calls(), static_cast<int>(std::size(cases)));
  EXPECT_TRUE(resources_.reads.empty());
  EXPECT_TRUE(migrator_.calls.empty());
}

TEST_F(UserFileLoaderTest, FailingScriptFailsTheLoad) {
  AddScript("migration/settings/21_22.js");
  AddScript("migration/settings/22_23.js");
  AddScript("migration/settings/23_24.js");
  migrator_.answer = testing::FakeMigrator::Result{"boom", {}, {"ignored"}};

  ExpectFailure(Read(UserFileType::Settings, R"({"version": 21})"), Code::MigrationError, "User file upgrade error: boom");
  ExpectFailure(Read(UserFileType::Settings, R"({"version": 24})"), Code::MigrationError,
                "User file downgrade error: boom");
}

TEST_F(UserFileLoaderTest, UnparsableMigratedTextIsInvalid) {
  AddScript("migration/deck/26_27.js");
  migrator_.answer = testing::FakeMigrator::Result{{}, "{not json", {"ignored"}};
  ExpectFailure(Read(UserFileType::Deck, R"({"version": 26})"), Code::InvalidContents,
                "Unable to parse migrated user file");
}

TEST_F(UserFileLoaderTest, OlderFileTooDeepToWriteIsInvalidWithoutRunningScripts) {
  AddScript("migration/deck/26_27.js");
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const ReadUserFileResult result = Read(UserFileType::Deck, R"({"version": 26, "deep": )" + deep + "}");
  EXPECT_EQ(result.code, Code::InvalidContents);
  EXPECT_TRUE(migrator_.calls.empty());
}

TEST_F(UserFileLoaderTest, PatternMetadataGoesToTheLastPatternStepOnly) {
  AddScript("migration/pattern/6_7.js");
  AddScript("migration/pattern/7_8.js");
  AddScript("migration/instrument/9_10.js");
  AddScript("migration/instrument/10_11.js");
  const std::string metadata = R"({"deck": 1})";

  EXPECT_EQ(Read(UserFileType::Pattern, R"({"version": 6})", metadata).steps, (Steps{{6, 7}, {7, 8}}));
  EXPECT_EQ(Read(UserFileType::Instrument, R"({"version": 9})", metadata).code, Code::Success);

  ASSERT_EQ(migrator_.calls.size(), 2u);
  EXPECT_EQ(migrator_.calls[0].metadata, (Texts{"", metadata}));
  EXPECT_EQ(migrator_.calls[1].metadata, (Texts{"", ""}));
}

}  // namespace
}  // namespace velmor::format
