#include <gtest/gtest.h>

#include "support/JsonSuite.h"
#include "support/LogCapture.h"
#include "velmor/network/SchemaDocumentProvider.h"

namespace velmor::network {
namespace {

using logging::Severity;
namespace channel = logging::channel;

constexpr const char* kItemSchema = R"({
  "definitions": {
    "item": {"type": "object", "required": ["id"], "properties": {"id": {"$ref": "error.json#/definitions/code"}}}
  }
})";
constexpr const char* kErrorSchema = R"({"definitions": {"code": {"type": "integer", "minimum": 1}}})";

class SchemaDocumentProviderTest : public ::testing::Test {
 protected:
  SchemaDocumentProviderTest() {
    provider.documents["notification.json"] = kItemSchema;
    provider.documents["error.json"] = kErrorSchema;
  }

  bool Validate(const char* schemaText, const char* documentText) {
    rapidjson::Document schemaJson;
    schemaJson.Parse(schemaText);
    const rapidjson::SchemaDocument schema(schemaJson, &provider);
    rapidjson::Document document;
    document.Parse(documentText);
    rapidjson::SchemaValidator validator(schema);
    return document.Accept(validator);
  }

  testing::LogCapture log;
  testing::ErrorHookRecorder hook;
  SchemaDocumentProvider provider;
};

TEST_F(SchemaDocumentProviderTest, ValidatesThroughReferencesAcrossDocuments) {
  const char* schema = R"({"type": "array", "items": {"$ref": "notification.json#/definitions/item"}})";
  EXPECT_TRUE(Validate(schema, R"([{"id": 3}, {"id": 1}])"));
  EXPECT_FALSE(Validate(schema, R"([{"id": 0}])"));
  EXPECT_FALSE(Validate(schema, R"([{"name": "x"}])"));
  EXPECT_FALSE(provider.error);
  EXPECT_TRUE(log.Messages(channel::Network).empty());
}

TEST_F(SchemaDocumentProviderTest, ParsesEachDocumentOnceAndChecksEveryPointer) {
  const rapidjson::SchemaDocument* first = provider.GetRemoteDocument("error.json#/definitions/code", 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(provider.GetRemoteDocument("error.json", 0), first);  // no "#": the whole text names it
  EXPECT_EQ(provider.GetRemoteDocument("error.json#/", 0), first);
  EXPECT_FALSE(provider.error);

  // A missing member still gives the document, but marks the failure.
  EXPECT_EQ(provider.GetRemoteDocument("error.json#/definitions/missing", 0), first);
  EXPECT_TRUE(provider.error);
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            std::vector<std::string>{"Failed to find referenced object"});
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(SchemaDocumentProviderTest, PointerTokensAreMemberNamesOnly) {
  provider.documents["odd.json"] = R"({"a": {"": {"b": 1}}, "list": [{"c": 1}], "x~1y": 1})";
  struct Case {
    const char* reference;
    bool resolves;
  };
  const Case cases[] = {{"odd.json#/a//b", true},    {"odd.json#/a/", true},   {"odd.json#/x~1y", true},
                        {"odd.json#/list/0", false}, {"odd.json#/a/b", false}, {"odd.json#/a//b/c", false}};
  for (const Case& c : cases) {
    provider.error = false;
    EXPECT_NE(provider.GetRemoteDocument(c.reference, 0), nullptr) << c.reference;
    EXPECT_EQ(provider.error, !c.resolves) << c.reference;
  }
}

TEST_F(SchemaDocumentProviderTest, UnregisteredNameIsLoggedWithoutThePointerAndLeavesTheFlag) {
  EXPECT_EQ(provider.GetRemoteDocument("other.json#/definitions/x", 0), nullptr);
  EXPECT_EQ(provider.GetRemoteDocument(nullptr, 0), nullptr);
  EXPECT_FALSE(provider.error);
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            std::vector<std::string>{"No remote schema for: other.json"});
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(SchemaDocumentProviderTest, InvalidTextSetsTheFlagAndIsParsedAgainNextTime) {
  provider.documents["broken.json"] = "{\"definitions\": ";
  EXPECT_EQ(provider.GetRemoteDocument("broken.json#/definitions", 0), nullptr);
  EXPECT_TRUE(provider.error);
  provider.documents["broken.json"] = R"({"definitions": {}})";
  EXPECT_NE(provider.GetRemoteDocument("broken.json#/definitions", 0), nullptr);
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            std::vector<std::string>{"Failed to parse remote document : broken.json"});
}

TEST_F(SchemaDocumentProviderTest, DocumentsReferringBackToThemselvesEndWithAnError) {
  provider.documents["a.json"] = R"({"definitions": {"x": {"$ref": "b.json#/definitions/y"}}})";
  provider.documents["b.json"] = R"({"definitions": {"y": {"$ref": "a.json#/definitions/x"}}})";
  provider.documents["self.json"] = R"({"definitions": {"z": {"$ref": "self.json#/definitions/z"}}})";
  EXPECT_NE(provider.GetRemoteDocument("a.json#/definitions/x", 0), nullptr);
  EXPECT_NE(provider.GetRemoteDocument("self.json#/definitions/z", 0), nullptr);
  EXPECT_TRUE(provider.error);
  EXPECT_EQ(log.Messages(channel::Network, Severity::Error),
            (std::vector<std::string>{"Remote schema refers back to itself: a.json",
                                      "Remote schema refers back to itself: self.json"}));
}

TEST_F(SchemaDocumentProviderTest, NumbersBeyondTheRangeOfDoublesReadAsZeroAndInfinity) {
  provider.documents["limits.json"] = R"({"definitions": {)"
                                      R"("tiny": {"maximum": 128.74836467836484838364836483643636483648e-336},)"
                                      R"("huge": {"maximum": 1000000000000000000000e290}}})";
  EXPECT_TRUE(Validate(R"({"$ref": "limits.json#/definitions/huge"})", "1e300"));
  EXPECT_TRUE(Validate(R"({"$ref": "limits.json#/definitions/tiny"})", "0"));
  EXPECT_FALSE(Validate(R"({"$ref": "limits.json#/definitions/tiny"})", "1e-300"));
  EXPECT_FALSE(provider.error);
}

TEST(SchemaDocumentSuiteTest, ConformanceSuiteTextsAreAcceptedOrRefused) {
  velmor::testing::CheckJsonSuite([](const std::string& text) {
    SchemaDocumentProvider provider;
    provider.documents["suite.json"] = text;
    return provider.GetRemoteDocument("suite.json", 0) != nullptr;
  });
}

TEST_F(SchemaDocumentProviderTest, FailedReferenceMakesValidationReportTheFlag) {
  EXPECT_TRUE(Validate(R"({"$ref": "notification.json#/definitions/nothing"})", "{}"));
  EXPECT_TRUE(provider.error);
}

}  // namespace
}  // namespace velmor::network
