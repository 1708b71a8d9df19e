#include <cfloat>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "support/LogCapture.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/JsonString.h"
#include "velmor/format/SchemaEntries.h"

namespace velmor::format {
namespace {

using logging::Severity;
using logging::channel::Format;

TEST(JsonStringTest, StringsGiveTheirTextUpToTheFirstNulAndAnythingElseFailsWithCodeZero) {
  rapidjson::Document document;
  EXPECT_EQ(GetJsonString(rapidjson::Value("")), "");
  EXPECT_EQ(GetJsonString(rapidjson::Value(rapidjson::StringRef("ab\0cd", 5))), "ab");
  for (const char* text : {"1", "true", "null", "[]", "{}"}) {
    velmor::testing::LogCapture log;
    document.Parse(text);
    try {
      GetJsonString(document);
      ADD_FAILURE() << text;
    } catch (const UserFileException& error) {
      EXPECT_EQ(error.GetCode(), 0) << text;
    }
    EXPECT_TRUE(log.Contains(Format, Severity::Error, "Bad JSON value type")) << text;
  }
}

TEST(SchemaEntriesTest, EntriesCarryTheirFieldsAndObjectsKeepArgumentOrder) {
  const UserFileSchemaEntry open = OpenArrayEntry("count", "i", CallbackEntry("cell"));
  EXPECT_EQ(open.kind, UserFileSchemaEntry::Array);
  EXPECT_EQ(open.arrayLength, -1);
  EXPECT_EQ(open.lengthName, "count");
  EXPECT_EQ(open.text, "i");
  ASSERT_EQ(open.element.size(), 1u);
  EXPECT_EQ(open.element[0].kind, UserFileSchemaEntry::Callback);
  EXPECT_EQ(open.element[0].text, "cell");

  const UserFileSchemaEntry fixed = FixedArrayEntry(16, "", ValueEntry("double", "a[3].b"));
  EXPECT_EQ(fixed.arrayLength, 16);
  EXPECT_TRUE(fixed.lengthName.empty());
  EXPECT_EQ(fixed.element[0].typeSpecifier, "double");
  EXPECT_EQ(fixed.element[0].text, "a[3].b");

  const UserFileSchemaEntry object =
      ObjectEntry(PlaceholderNode("version"), RequiredNode("b", CallbackEntry("b")), RequiredNode("a", open));
  EXPECT_EQ(object.kind, UserFileSchemaEntry::Object);
  ASSERT_EQ(object.members.size(), 3u);
  EXPECT_EQ(object.members[0].key, "version");
  EXPECT_TRUE(object.members[0].child.empty());
  EXPECT_EQ(object.members[1].key, "b");
  EXPECT_EQ(object.members[2].key, "a");
  EXPECT_EQ(object.members[2].defaultValue, nullptr);
}

TEST(SchemaEntriesTest, DefaultsParseAtFullPrecisionIntoTheGivenAllocator) {
  rapidjson::MemoryPoolAllocator<> allocator;
  char largest[400];
  std::snprintf(largest, sizeof largest, "%f", DBL_MAX);
  EXPECT_EQ(ParseDefaultValue(largest, allocator).GetDouble(), DBL_MAX);
  EXPECT_EQ(ParseDefaultValue("0.1", allocator).GetDouble(), 0.1);
  EXPECT_TRUE(ParseDefaultValue("256", allocator).IsInt());

  const std::size_t before = allocator.Size();
  const rapidjson::Value text = ParseDefaultValue(R"("a text longer than fits inside a value")", allocator);
  EXPECT_STREQ(text.GetString(), "a text longer than fits inside a value");
  EXPECT_GT(allocator.Size(), before);
}

TEST(SchemaEntriesTest, ADefaultThatDoesNotParseIsAFaultyTable) {
  rapidjson::MemoryPoolAllocator<> allocator;
  velmor::testing::LogCapture log;
  try {
    ParseDefaultValue("[0,", allocator);
    FAIL();
  } catch (const UserFileException& error) {
    EXPECT_EQ(error.GetCode(), 2);
  }
  EXPECT_TRUE(log.Contains(Format, Severity::Error, "Default value does not parse: [0,"));
}

}  // namespace
}  // namespace velmor::format
