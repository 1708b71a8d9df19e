#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "FakeMigrator.h"
#include "support/LogCapture.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/EndpointFormat.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

using logging::Severity;
using logging::channel::Format;

// The values of an instrument deck that the table sets.
class InstrumentDeckValues : public data::DataGroup {
 public:
  InstrumentDeckValues() : DataGroup("instrumentDeck", "", {}) {
    AddValue<std::string>("InstrumentName", "", "", true, false);
    for (const char* name : {"MinimumAttack", "MinimumRelease", "GainCompensation"}) {
      AddValue(name, 5.0, "", true, false);
    }
  }
  double Get(const std::string& name) const { return data::GetTypedValue<double>(*this, name)->Get(); }
};

class InstrumentTableTest : public ::testing::Test {
 protected:
  void Read(const std::string& text) {
    rapidjson::Document document;
    ASSERT_FALSE(data::ParseJson(document, text).IsError());
    data::EndpointFormat::Read(
        document, schema_.InstrumentTable(), deck_, schema_.GetValueFormats(),
        [this](const std::string& key, const rapidjson::Value& json, const data::EndpointFormat::Variables&) {
          calls_.push_back(key + "=" + data::WriteCompactJson(json));
        },
        {}, {});
  }

  testing::FakeMigrator migrator_;
  UserFileSchema schema_{migrator_};
  InstrumentDeckValues deck_;
  std::vector<std::string> calls_;
};

TEST_F(InstrumentTableTest, MissingOptionalMembersTakeTheirDefaults) {
  Read(R"({"version": 11, "name": "Keys", "samples": []})");
  EXPECT_EQ(data::GetTypedValue<std::string>(deck_, "InstrumentName")->Get(), "Keys");
  EXPECT_EQ(deck_.Get("GainCompensation"), -10.0);
  EXPECT_EQ(deck_.Get("MinimumAttack"), 0.0);
  EXPECT_EQ(deck_.Get("MinimumRelease"), 0.0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"metadata={}", R"(background_image="")", R"(foreground_image="")"}));
}

TEST_F(InstrumentTableTest, SamplesGoToTheCallbackInOrder) {
  Read(R"({"name": "Keys", "gain_compensation": -3.5, "background_image": "./b.png",
           "samples": [{"file": "a.wav"}, {"file": "b.wav"}]})");
  EXPECT_EQ(deck_.Get("GainCompensation"), -3.5);
  EXPECT_EQ(calls_, (std::vector<std::string>{"metadata={}", R"(background_image="./b.png")",
                                              R"(foreground_image="")", R"(sample={"file":"a.wav"})",
                                              R"(sample={"file":"b.wav"})"}));
}

TEST_F(InstrumentTableTest, NameAndSamplesAreRequired) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"samples": []})", R"(Required member missing: "name")"},
      {R"({"name": "Keys"})", R"(Required member missing: "samples")"},
      {R"({"name": "Keys", "samples": {}})", "Array expected"},
  };
  for (const auto& [text, line] : cases) {
    velmor::testing::LogCapture log;
    EXPECT_THROW(Read(text), UserFileException) << text;
    EXPECT_TRUE(log.Contains(Format, Severity::Error, line)) << text;
  }
}

}  // namespace
}  // namespace velmor::format
