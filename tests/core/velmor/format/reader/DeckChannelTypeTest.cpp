#include "velmor/format/reader/DeckChannelType.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "support/LogCapture.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format::testing {
namespace {

using logging::Severity;
using logging::channel::Engine;

// A migrator whose scripts fail with an exception that is no user-file failure.
class ThrowingMigrator : public FakeMigrator {
 public:
  Result Upgrade(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {
    throw std::runtime_error("script engine gone");
  }
};

class DeckChannelTypeTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& text) { return ReadDeckChannelType(schema_, resources_, text); }
  bool Warned() const { return log_.Contains(Engine, Severity::Warning, "Failed to get deck channel type"); }

  FakeMigrator migrator_;
  FakeResources resources_;
  UserFileSchema schema_{migrator_};
  ::velmor::testing::LogCapture log_;
};

struct TypeCase {
  const char* json;
  const char* expected;
  const char* error;  // the ERROR line on Engine before the warning; null when none is expected
};

TEST_F(DeckChannelTypeTest, NamesEachDeckKindAndGivesEmptyTextForEveryBadDocument) {
  const TypeCase cases[] = {
      {R"({"version": 27, "type": "drums"})", "Drums", nullptr},
      {R"({"version": 27, "type": "instrument", "name": "Keys"})", "Instrument", nullptr},
      {R"({"version": 27, "type": "plugin"})", "Plugin", nullptr},
      {R"({"version": 27, "type": "sample"})", "Sample", nullptr},
      {R"({"version": 27})", "", R"(Member "type" not found)"},
      {R"({"version": 27, "type": 3})", "", R"(Member "type" has incorrect type)"},
      {R"({"version": 27, "type": "Drums"})", "", R"(Invalid deck type "Drums")"},
      {R"({"version": 27, "type": "tape"})", "", R"(Invalid deck type "tape")"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.json);
    log_.Clear();
    EXPECT_EQ(Read(c.json), c.expected);
    if (c.error == nullptr) {
      EXPECT_TRUE(log_.Messages(Engine).empty());
    } else {
      EXPECT_TRUE(log_.Contains(Engine, Severity::Error, c.error));
      EXPECT_TRUE(Warned());
    }
  }
}

TEST_F(DeckChannelTypeTest, TextTheLoaderRefusesGivesEmptyTextWithoutReadingTheType) {
  // Unparsable, empty as an unreadable file's text, and newer than this build reads.
  for (const char* text : {R"({"version": 27, "type": )", "", R"({"version": 28, "type": "drums"})"}) {
    SCOPED_TRACE(text);
    log_.Clear();
    EXPECT_EQ(Read(text), "");
    EXPECT_FALSE(Warned());
  }
  EXPECT_TRUE(migrator_.calls.empty());
}

TEST_F(DeckChannelTypeTest, OlderFileIsMigratedBeforeItsTypeIsRead) {
  resources_.texts["migration/deck/26_27.js"] = "upgrade";
  migrator_.answer = FakeMigrator::Result{{}, R"({"version": 27, "type": "plugin"})", {}};

  EXPECT_EQ(Read(R"({"version": 26, "type": "sample"})"), "Plugin");
  ASSERT_EQ(migrator_.calls.size(), 1u);
  EXPECT_TRUE(migrator_.calls[0].upgrade);
}

TEST_F(DeckChannelTypeTest, AnyOtherExceptionIsLoggedAndGivesEmptyText) {
  ThrowingMigrator migrator;
  UserFileSchema schema{migrator};
  resources_.texts["migration/deck/26_27.js"] = "upgrade";

  EXPECT_EQ(ReadDeckChannelType(schema, resources_, R"({"version": 26, "type": "sample"})"), "");
  EXPECT_TRUE(log_.Contains(Engine, Severity::Error, "Failed to get deck channel type: script engine gone"));
}

}  // namespace
}  // namespace velmor::format::testing
