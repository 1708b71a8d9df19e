#include "velmor/data/DataGroupSerializationJSON.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "DataTestSupport.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataResources.h"
#include "support/JsonSuite.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::MakeGroup;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Cardinality = DataGroup::Cardinality;

class Clip : public DataGroup {
 public:
  Clip() : DataGroup("clip", "A clip", ALLOW_NO_CHILDREN) {
    start = AddValue<double>("Start", 0.0, "Start", false, false);
    name = AddValue<std::string>("Name", "", "Name", false, false);
    scene = AddValue<Id>("SceneId", Id(), "Scene", false, true);
  }
  // "scene" names the track's first scene.
  Id ResolveIdReference(const std::string& valueName, const std::string& reference) override {
    resolved.push_back(valueName + "=" + reference);
    DataGroup* sceneGroup = GetParent() != nullptr ? GetParent()->GetChild("scene", 0) : nullptr;
    return reference == "scene" && sceneGroup != nullptr ? Id(sceneGroup->GetId()) : Id();
  }
  DataValue<double>* start;
  DataValue<std::string>* name;
  DataValue<Id>* scene;
  std::vector<std::string> resolved;
};

class Track : public DataGroup {
 public:
  Track() : DataGroup("track", "A track", {{"clip", Cardinality::Many}, {"scene", Cardinality::Many}}) {
    volume = AddValue<double>("Volume", 1.0, "Volume", false, false);
    muted = AddValue<bool>("Muted", false, "Muted", false, false);
  }
  DataValue<double>* volume;
  DataValue<bool>* muted;
};

class Resources : public DataResources {
 public:
  std::string ReadResource(const std::string& path) override {
    read.push_back(path);
    const auto file = files.find(path);
    return file == files.end() ? std::string() : file->second;
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> read;
};

class SerializationFixture : public ::testing::Test {
 protected:
  SerializationFixture() {
    factory.Register<Track>("track");
    factory.Register<Clip>("clip");
  }

  std::unique_ptr<DataGroup> Read(const DataGroupSerialization& serializer, const std::string& key,
                                  const std::string& text, bool expected = true) {
    auto group = factory.Create(key);
    EXPECT_EQ(serializer.Deserialize(*group, text), expected) << text;
    return group;
  }

  DataGroupFactory factory;
  Resources resources;
  DataGroupSerializationJSON withIds{true, true, factory, nullptr};
  DataGroupSerializationJSON plain{false, false, factory, nullptr};
  DataGroupSerializationJSON withResources{false, false, factory, &resources};
};

TEST_F(SerializationFixture, EmptyGroupWithAndWithoutIds) {
  auto group = MakeGroup("empty");
  EXPECT_EQ(plain.Serialize(*group), R"({"empty":{}})");
  EXPECT_EQ(withIds.Serialize(*group),
            R"({"empty":{"ids":{"this":)" + std::to_string(group->GetId()) + R"(,"child_index":0}}})");
}

TEST_F(SerializationFixture, MemberOrderRepeatedChildrenAndFlaggedValues) {
  auto track = factory.Create("track");
  auto* clip = track->AddChild(factory.Create("clip"));
  track->AddChild(factory.Create("scene"));
  track->AddChild(factory.Create("clip"));
  static_cast<Clip*>(clip)->name->Set("a,b", nullptr);
  const std::string clipText = R"({"Start":0.0,"Name":"a,b"})";
  // The second "clip" turns the first into an array, which moves to the end.
  EXPECT_EQ(plain.Serialize(*track), R"({"track":{"Volume":1.0,"Muted":false,"scene":{},"clip":[)" + clipText +
                                         R"(,{"Start":0.0,"Name":""}]}})");
  const std::string flagged = withIds.Serialize(*clip);
  EXPECT_NE(flagged.find(R"("SceneId":-1)"), std::string::npos);
  EXPECT_NE(flagged.find(R"("ids":{"Start":)"), std::string::npos);
  // A double JSON cannot hold is written as null rather than cutting the text short.
  static_cast<Track*>(track.get())->volume->Set(std::numeric_limits<double>::infinity(), nullptr);
  EXPECT_NE(plain.Serialize(*track).find(R"("Volume":null)"), std::string::npos);
}

TEST_F(SerializationFixture, TreeWrittenWithIdsReadsBackEqualWithTheSameIds) {
  auto track = factory.Create("track");
  auto* typed = static_cast<Track*>(track.get());
  typed->volume->Set(0.1 + 0.2, nullptr);
  typed->muted->Set(true, nullptr);
  DataGroup* scene = track->AddChild(factory.Create("scene"));
  auto* clip = static_cast<Clip*>(track->AddChild(factory.Create("clip")));
  clip->scene->Set(Id(scene->GetId()), nullptr);
  clip->name->Set("intro", nullptr);
  track->AddChild(factory.Create("clip"));
  const std::string text = withIds.Serialize(*track);

  auto copy = factory.Create("track");
  ASSERT_TRUE(withIds.Deserialize(*copy, text));
  EXPECT_EQ(withIds.Serialize(*copy), text);
  EXPECT_EQ(copy->GetId(), track->GetId());
  auto* copiedClip = static_cast<Clip*>(copy->GetChild("clip", 0));
  EXPECT_EQ(copiedClip->GetId(), clip->GetId());
  EXPECT_EQ(copiedClip->scene->Get(), Id(scene->GetId()));
  EXPECT_EQ(copiedClip->scene->GetId(), clip->scene->GetId());
  EXPECT_EQ(static_cast<Track*>(copy.get())->volume->Get(), 0.1 + 0.2);
  EXPECT_EQ(copy->GetAllChildren().size(), 3u);
}

TEST_F(SerializationFixture, ReaderAddsUnknownMembersAndOrdersChildrenByIndex) {
  auto group = Read(withIds, "holder",
                    R"({"holder":{"Rate":2.5,"Label":"x","Flag":true,"Nothing":null,)"
                    R"("c":[{"N":2,"ids":{"child_index":2}},{"N":0,"ids":{"child_index":0}}],)"
                    R"("d":{"N":1,"ids":{"child_index":1}}}})");
  ASSERT_NE(group->GetValue("Rate"), nullptr);
  EXPECT_EQ(group->GetValue("Rate")->GetVariant(), ValueVariant(2.5));
  EXPECT_EQ(group->GetValue("Label")->GetVariant(), ValueVariant(std::string("x")));
  EXPECT_EQ(group->GetValue("Flag")->GetVariant(), ValueVariant(true));
  EXPECT_EQ(group->GetValue("Nothing"), nullptr);
  std::vector<ValueVariant> order;
  for (const DataGroup* child : group->GetAllChildren()) order.push_back(child->GetValue("N")->GetVariant());
  EXPECT_EQ(order, (std::vector<ValueVariant>{0.0, 1.0, 2.0}));
  // A document for another group changes nothing.
  auto other = Read(withIds, "track", R"({"clip":{"Start":1.0}})", false);
  EXPECT_TRUE(other->GetAllChildren().empty());
}

TEST_F(SerializationFixture, ReferenceTextsAreResolvedAfterTheWholeTree) {
  auto track = Read(plain, "track", R"({"track":{"clip":{"SceneId":"scene"},"scene":{}}})");
  auto* clip = static_cast<Clip*>(track->GetChild("clip", 0));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->resolved, std::vector<std::string>{"SceneId=scene"});
  EXPECT_EQ(clip->scene->Get(), Id(track->GetChild("scene", 0)->GetId()));
}

TEST_F(SerializationFixture, ReaderSurvivesJsonOfTheWrongShape) {
  const std::vector<std::string> texts = {
      "", "[]", "7", R"({"track":5})", R"({"track":[1,2]})",
      R"({"track":{"clip":[1,"x",null,[]],"ids":7,"Volume":"loud","Muted":{"a":1}}})",
      R"({"track":{"ids":{"this":"x","child_index":[],"Volume":1.5}}})",
      std::string(200000, '[') + std::string(200000, ']'),
  };
  for (const std::string& text : texts) {
    auto group = factory.Create("track");
    withIds.Deserialize(*group, text);
    EXPECT_EQ(static_cast<Track*>(group.get())->volume->Get(), 1.0) << text;
  }
  // Deep nesting of groups is cut off instead of exhausting the stack.
  std::string deep = R"({"track":)";
  for (int i = 0; i < 5000; ++i) deep += R"({"g":)";
  deep += "{}" + std::string(5000, '}') + "}";
  auto group = factory.Create("track");
  EXPECT_TRUE(plain.Deserialize(*group, deep));
}

TEST_F(SerializationFixture, ReferencesAreReadFromTheResources) {
  resources.files["clips/intro.json"] = R"({"Start":4.0,"Name":{"$ref":"names/intro.json"}})";
  resources.files["names/intro.json"] = R"("Intro")";
  auto track = Read(withResources, "track", R"({"track":{"clip":{"$ref":"clips/intro.json"}}})");
  auto* clip = static_cast<Clip*>(track->GetChild("clip", 0));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->start->Get(), 4.0);
  EXPECT_EQ(clip->name->Get(), "Intro");
  // Without resources a reference is an ordinary object.
  auto unresolved = Read(plain, "track", R"({"track":{"clip":{"$ref":"clips/intro.json"}}})");
  EXPECT_EQ(unresolved->GetChild("clip", 0)->GetValue("$ref")->GetVariant(),
            ValueVariant(std::string("clips/intro.json")));
}

struct ReferenceFailure {
  std::string text;
  std::string reason;
};

class ReferenceFailureTest : public SerializationFixture, public ::testing::WithParamInterface<ReferenceFailure> {};

TEST_P(ReferenceFailureTest, FailsBeforeTouchingTheGroup) {
  resources.files["loop.json"] = R"({"$ref":"loop.json"})";
  resources.files["bad.json"] = "{";
  LogCapture log;
  ErrorHookRecorder hook;
  auto track = Read(withResources, "track", GetParam().text, false);
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error),
            (std::vector<std::string>{GetParam().reason, "Resolving all references failed"}));
  EXPECT_EQ(hook.Calls(), 2);
  EXPECT_TRUE(track->GetAllChildren().empty());
  // Nothing outside the resource root was asked for.
  for (const std::string& path : resources.read) EXPECT_TRUE(path == "loop.json" || path == "bad.json" || path == "missing.json") << path;
}

INSTANTIATE_TEST_SUITE_P(
    References, ReferenceFailureTest,
    ::testing::Values(
        ReferenceFailure{R"({"track":{"clip":{"$ref":"bad.json","Start":1}}})",
                         "The object containing a reference contains more than one member"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"missing.json"}}})", "Invalid json reference file"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"bad.json"}}})", "Invalid json reference file"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"loop.json"}}})",
                         "References are nested too deeply, or refer back to themselves"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"../secret.json"}}})",
                         "A reference must name a resource by a relative path inside the resources"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"clips/../../secret.json"}}})",
                         "A reference must name a resource by a relative path inside the resources"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":"/etc/passwd"}}})",
                         "A reference must name a resource by a relative path inside the resources"},
        ReferenceFailure{R"({"track":{"clip":{"$ref":7}}})",
                         "A reference must name a resource by a relative path inside the resources"}));

TEST_F(SerializationFixture, NumbersBeyondTheRangeOfDoublesReadAsZeroAndInfinity) {
  resources.files["huge.json"] = "1000000000000000000000e290";
  auto track = Read(withResources, "track",
                    R"({"track":{"Volume":128.74836467836484838364836483643636483648e-336,)"
                    R"("Gain":{"$ref":"huge.json"}}})");
  EXPECT_EQ(static_cast<Track*>(track.get())->volume->Get(), 0.0);
  ASSERT_NE(track->GetValue("Gain"), nullptr);
  EXPECT_EQ(track->GetValue("Gain")->GetVariant(), ValueVariant(std::numeric_limits<double>::infinity()));
}

TEST_F(SerializationFixture, ConformanceSuiteTextsAreAcceptedOrRefusedInTreesAndResources) {
  velmor::testing::CheckJsonSuite([this](const std::string& text) {
    return plain.Deserialize(*factory.Create("track"), R"({"track":{"x":)" + text + "}}");
  });
  velmor::testing::CheckJsonSuite([this](const std::string& text) {
    resources.files["suite.json"] = text;
    return withResources.Deserialize(*factory.Create("track"), R"({"track":{"x":{"$ref":"suite.json"}}})");
  });
}

TEST(DataGroupFactoryTest, FirstRegistrationStaysAndUnknownKeysGivePlainGroups) {
  DataGroupFactory factory;
  factory.Register<Track>("track");
  const DataGroup* prototype = factory.GetPrototype("track");
  factory.Register<Clip>("track");
  EXPECT_EQ(factory.GetPrototype("track"), prototype);
  auto first = factory.Create("track");
  auto second = factory.Create("track");
  EXPECT_NE(dynamic_cast<Track*>(first.get()), nullptr);
  EXPECT_NE(first->GetId(), second->GetId());
  EXPECT_NE(first.get(), prototype);
  EXPECT_EQ(factory.GetPrototype("scene"), nullptr);
  auto plain = factory.Create("scene");
  EXPECT_EQ(plain->GetName(), "scene");
  DataGroup* child = plain->AddChild(MakeGroup("anything"));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetEndpoint(plain.get()), std::optional<std::string>("anything[0]"));
}

}  // namespace
}  // namespace velmor::data
