#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "velmor/JsonMember.h"

namespace velmor {
namespace {

class SetOrRemoveStringMemberTest : public ::testing::Test {
 protected:
  void SetUp() override { document.Parse(R"({"a":"1","b":2,"c":"3"})"); }

  std::string Text() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
  }

  rapidjson::Document document;
};

TEST_F(SetOrRemoveStringMemberTest, EmptyValueRemovesWithTheLastMemberTakingItsPlace) {
  SetOrRemoveStringMember("a", "", document, document);
  EXPECT_EQ(Text(), R"({"c":"3","b":2})");
  SetOrRemoveStringMember("x", "", document, document);
  EXPECT_EQ(Text(), R"({"c":"3","b":2})");
}

TEST_F(SetOrRemoveStringMemberTest, ValueReplacesInPlaceOrIsAppended) {
  SetOrRemoveStringMember("b", "two", document, document);
  SetOrRemoveStringMember("d", "new", document, document);
  EXPECT_EQ(Text(), R"({"a":"1","b":"two","c":"3","d":"new"})");
  const std::string withNul("x\0y", 3);
  for (const char* name : {"a", "added"}) {
    SetOrRemoveStringMember(name, withNul, document, document);
    EXPECT_EQ(std::string(document[name].GetString(), document[name].GetStringLength()), withNul) << name;
  }
}

}  // namespace
}  // namespace velmor
