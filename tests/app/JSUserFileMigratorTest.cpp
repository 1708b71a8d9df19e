#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedQtApplication.h"
#include "app/JSUserFileMigrator.h"
#include "support/LogCapture.h"

namespace velmor {
namespace {

using logging::Severity;
using logging::channel::Application;
using logging::channel::Engine;
using logging::channel::Format;
using Texts = std::vector<std::string>;

// Adds a member named after its position and a note, both ways.
std::string StepScript(const std::string& name) {
  return "function upgrade(d, m) { d." + name + " = (m === undefined) ? 'none' : m.tag; "
         "notification_handler.AddMigrationCompleteNotification('note_" + name + "'); return d; }\n"
         "function downgrade(d) { delete d." + name + "; return d; }";
}

class JSUserFileMigratorTest : public ::testing::Test {
 protected:
  velmor::testing::ScopedQtApplication application_;
  JSUserFileMigrator migrator_;
  velmor::testing::LogCapture log_;
};

TEST_F(JSUserFileMigratorTest, ScriptsRunInOrderWithMetadataByPositionAndNotesInOrder) {
  const auto result = migrator_.Upgrade(R"({"version":3})", {StepScript("a"), StepScript("b"), StepScript("c")},
                                        {"", "", R"({"tag":"third"})"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.json, R"({"version":3,"a":"none","b":"none","c":"third"})");
  EXPECT_EQ(result.notifications, (Texts{"note_a", "note_b", "note_c"}));
  EXPECT_TRUE(log_.Contains(Engine, Severity::Info, "Migrate data with 3 scripts for type: upgrade"));
  EXPECT_TRUE(log_.Contains(Engine, Severity::Info, "Evaluating migration script number: 2"));

  const auto down = migrator_.Downgrade(result.json, {StepScript("c"), StepScript("b")});
  EXPECT_EQ(down.error, "");
  EXPECT_EQ(down.json, R"({"version":3,"a":"none"})");
  EXPECT_TRUE(down.notifications.empty());
}

TEST_F(JSUserFileMigratorTest, NoScriptsHandTheTextBackUntouched) {
  const auto result = migrator_.Downgrade("not json {", {});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.json, "not json {");
  EXPECT_TRUE(log_.Contains(Engine, Severity::Info, "Migrate data with 0 scripts for type: downgrade"));
}

TEST_F(JSUserFileMigratorTest, EveryFailureComesBackAsItsTextWithoutJsonOrNotes) {
  const std::string good = StepScript("a");
  const std::vector<std::tuple<std::string, Texts, std::string>> cases = {
      {"{\"a\":", {good}, "Syntax error in input JSON"},
      {"42", {good}, "Unable to parse input json"},
      {"null", {good}, "Unable to parse input json"},
      {"{}", {"function upgrade(d) {\n  return d +;\n}"},
       "User file migration: Script: Error at line 2: SyntaxError"},
      {"{}", {"var upgrade = 5;"}, "Function for migration type 'upgrade' is not callable"},
      {"{}", {"function upgrade(d) {}"}, "Function call for migration type 'upgrade' did not return an object"},
      {"{}", {good, "function upgrade(d) {\n\n  throw new TypeError('no way');\n}"},
       "User file migration: Function call: Error at line 3: TypeError: no way"},
      {"{}", {"function upgrade(d) { return {toJSON: function() { throw new Error('late'); }}; }"},
       "User file migration: Function call: Error at line 1: Error: late"},
      {"{}", {"function upgrade(d) { return {toJSON: function() { return undefined; }}; }"},
       "Failed to convert migrated data back to a string"},
  };
  // The script engine's own messages are checked up to their kind.
  for (const auto& [json, scripts, error] : cases) {
    const auto result = migrator_.Upgrade(json, scripts, {});
    EXPECT_EQ(result.error.substr(0, error.size()), error) << json;
    if (error.find("SyntaxError") == std::string::npos) {
      EXPECT_EQ(result.error, error);
    }
    EXPECT_EQ(result.json, "") << json;
    EXPECT_TRUE(result.notifications.empty()) << json;
  }
  // The faulty input's place is logged.
  const Texts parseErrors = log_.Messages(Format, Severity::Error);
  ASSERT_FALSE(parseErrors.empty());
  EXPECT_EQ(parseErrors[0].rfind("Failed to parse JSON string, error on line 1", 0), 0u) << parseErrors[0];
}

TEST_F(JSUserFileMigratorTest, AScriptWithoutTheDowngradeFunctionFailsADowngrade) {
  const auto result = migrator_.Downgrade("{}", {"function upgrade(d) { return d; }"});
  EXPECT_EQ(result.error.rfind("User file migration: Script: Error at line 1: ReferenceError:", 0), 0u)
      << result.error;
}

TEST_F(JSUserFileMigratorTest, BadMetadataIsLoggedAndTheScriptStillRuns) {
  const auto result = migrator_.Upgrade("{}",
                                        {"function upgrade(d, m) { d.kind = typeof m; return d; }",
                                         "function upgrade(d, m) { d.other = typeof m; return d; }"},
                                        {"{oops", "7"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.json, R"({"kind":"object","other":"number"})");
  EXPECT_TRUE(log_.Contains(Application, Severity::Error, "Syntax error in input metadata JSON"));
  EXPECT_TRUE(log_.Contains(Application, Severity::Error, "Unable to parse input metadata json"));
}

TEST_F(JSUserFileMigratorTest, AnyThreadMayMigrateAlongsideOthers) {
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([this, i, &results] {
      results[i] = migrator_.Upgrade(R"({"n":)" + std::to_string(i) + "}", {StepScript("a")}, {}).json;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], R"({"n":)" + std::to_string(i) + R"(,"a":"none"})");
  }
}

}  // namespace
}  // namespace velmor
