#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProjectEditingFixture.h"
#include "model/ChannelStrip.h"
#include "model/KeyFrame.h"
#include "model/PlaybackControlNodes.h"
#include "model/Sampler.h"
#include "support/LogCapture.h"

namespace velmor::tidewheel::model {
namespace {

using velmor::testing::LogCapture;
using CurveType = CurveSequence::CurveType;
using Ids = std::vector<std::int32_t>;

constexpr char kGain[] = "channelStrip.level.Gain";

std::vector<double> KeyFrameValues(const CurveSequence& curve) {
  std::vector<double> values;
  for (const KeyFrame* keyFrame : GetKeyFrames(curve)) values.push_back(keyFrame->Value().Get());
  return values;
}

// Two scenes over a sample deck and a drums deck.
class CurveSequencesTest : public testing::ProjectEditingFixture {
 protected:
  CurveSequencesTest() {
    sample = AddDeckChannel("Sample");
    drums = AddDeckChannel("Drums");
    AddSceneByHand();
    AddSceneByHand();
    Gain(*sample).SetVariant(0.5, nullptr);
  }

  data::Id GainId() const { return Gain(*sample).GetId(); }
  data::Id LevelId() const { return GetLevel(*GetChannelStrip(*sample, 0))->GetId(); }

  DeckChannel* sample = nullptr;
  DeckChannel* drums = nullptr;
};

TEST_F(CurveSequencesTest, FirstCurveOfAParameterMakesItsIdleCurveBoundInTheDecksOtherPatterns) {
  CurveSequence* curve = project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->TargetParameterId().Get(), GainId());
  EXPECT_EQ(KeyFrameValues(*curve), std::vector<double>{0.5});
  CurveSequence* idle = project->FindIdleCurveSequence(GainId());
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(IdleCurves(), std::vector<CurveSequence*>{idle});
  EXPECT_EQ(KeyFrameValues(*idle), std::vector<double>{0.5});
  EXPECT_EQ(BoundIds(*PatternOf(0, 0)), Ids{curve->GetId()});
  EXPECT_EQ(BoundIds(*PatternOf(1, 0)), Ids{idle->GetId()});
  EXPECT_EQ(GetSequenceBinding(*PatternOf(1, 0), 0)->TargetId().Get(), LevelId());
  EXPECT_TRUE(BoundIds(*PatternOf(0, 1)).empty()) << "another deck's patterns stay alone";
  EXPECT_EQ(project->CountParameterCurveBindings(GainId()), 1);

  Gain(*sample).SetVariant(0.9, nullptr);
  CurveSequence* second = project->AddParameterCurveSequence(*PatternOf(1, 0), kGain, true, &caller);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(IdleCurves(), std::vector<CurveSequence*>{idle}) << "no second idle curve";
  EXPECT_EQ(KeyFrameValues(*second), std::vector<double>{0.5}) << "starts from the idle curve";
  EXPECT_EQ(BoundIds(*PatternOf(1, 0)), Ids{second->GetId()}) << "the idle binding is replaced";
  EXPECT_EQ(project->CountParameterCurveBindings(GainId()), 2);
}

TEST_F(CurveSequencesTest, EndpointsResolveRelativeFirstThenAbsoluteAndBindTheOwningNode) {
  auto* sampler = GetSampler(*GetDrumsDeck(*drums));
  sampler->AddChild(Make("sampleSlot"))->AddChild(Make("sample"));
  CurveSequence* nested = project->AddParameterCurveSequence(
      *PatternOf(0, 1), "drumsDeck.sampler.sampleSlot[0].sample.Gain", false, &caller);
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(GetKeyFrames(*nested).empty()) << "no key frames asked for";
  EXPECT_EQ(KeyFrameValues(*project->FindIdleCurveSequence(nested->TargetParameterId().Get())),
            std::vector<double>{1.0})
      << "the idle curve always gets one";
  EXPECT_EQ(GetSequenceBinding(*PatternOf(0, 1), 0)->TargetId().Get().value, sampler->GetId())
      << "a value below a plain group is the nearest node's";

  const std::string absolute = Gain(*drums).GetEndpointString();
  CurveSequence* byPath = project->AddParameterCurveSequence(*PatternOf(0, 1), absolute, true, &caller);
  ASSERT_NE(byPath, nullptr);
  EXPECT_EQ(byPath->TargetParameterId().Get().value, Gain(*drums).GetId());
}

TEST_F(CurveSequencesTest, UnresolvableParametersMakeNoCurve) {
  struct Case {
    std::string endpoint;
    std::string log;
  };
  const std::string notDeck = "Parameter endpoint must be a data value of an audio node data group in a deckChannel.";
  for (const Case& test : std::vector<Case>{
           {"Gain", "Parameter endpoint is expected to specify a parameter as an endpoint."},
           {"channelStrip.level.Nothing", notDeck},
           {"channelStrip.Nothing", notDeck},
       }) {
    SCOPED_TRACE(test.endpoint);
    LogCapture log;
    const std::size_t before = Curves().size();
    EXPECT_EQ(project->CreateParameterCurveSequence(*PatternOf(0, 0), test.endpoint, true, 0.0, &caller), nullptr);
    EXPECT_TRUE(log.Contains(logging::channel::Data, logging::Severity::Error, test.log));
    EXPECT_EQ(Curves().size(), before);
  }
  EXPECT_EQ(project->AddParameterCurveSequence(*PatternOf(0, 0), "channelStrip.level.Nothing", true, &caller), nullptr);
}

TEST_F(CurveSequencesTest, PitchCurveOfAKeySyncedSampleDeckStartsDisabled) {
  const std::string pitch = "sourceDeck.sourceDeckPlaybackControlNode.PitchSemitoneOffset";
  CurveSequence* synced = project->AddParameterCurveSequence(*PatternOf(0, 0), pitch, true, &caller);
  ASSERT_NE(synced, nullptr);
  EXPECT_FALSE(synced->Enabled().Get());
  EXPECT_FALSE(project->FindIdleCurveSequence(synced->TargetParameterId().Get())->Enabled().Get());
  EXPECT_TRUE(project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller)->Enabled().Get());

  data::GetTypedValue<bool>(*GetSourceDeck(*sample, 0), "KeySync")->Set(false, nullptr);
  EXPECT_TRUE(project->AddParameterCurveSequence(*PatternOf(1, 0), pitch, true, &caller)->Enabled().Get());
}

TEST_F(CurveSequencesTest, ControlCurvesBindTheSoundSourceWithoutIdleCurve) {
  CurveSequence* bend = project->AddPitchBendCurveSequence(*PatternOf(0, 1), &caller);
  CurveSequence* control = project->AddControlChangeCurveSequence(*PatternOf(0, 1), 74, &caller);
  ASSERT_NE(bend, nullptr);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(bend->Type().Get(), CurveType::PitchBend);
  EXPECT_EQ(control->Type().Get(), CurveType::ControlChange);
  EXPECT_EQ(control->ControlNumber().Get(), 74);
  EXPECT_TRUE(GetKeyFrames(*control).empty());
  EXPECT_TRUE(IdleCurves().empty());
  EXPECT_EQ(project->GetCurveBindingTargetEndpoint(*bend), GetSampler(*GetDrumsDeck(*drums))->GetEndpointString());

  DeckChannel* plugin = AddDeckChannel("Plugin");
  auto* pattern = static_cast<Pattern*>(GetScene(*project, 0)->AddChild(Make("pattern")));
  pattern->DeckChannelId().Set(plugin->GetId(), nullptr);
  EXPECT_EQ(project->GetCurveBindingTargetEndpoint(*project->AddPitchBendCurveSequence(*pattern, &caller)),
            GetPlugin(*GetPluginDeck(*plugin))->GetEndpointString());
  pattern->DeckChannelId().Set(data::Id{}, nullptr);
  EXPECT_EQ(project->AddControlChangeCurveSequence(*pattern, 1, &caller), nullptr);
}

TEST_F(CurveSequencesTest, RemovingACurveRebindsOrRemovesTheIdleCurveWithArmLowered) {
  CurveSequence* first = project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller);
  CurveSequence* second = project->AddParameterCurveSequence(*PatternOf(1, 0), kGain, true, &caller);
  const data::Id idleId = project->FindIdleCurveSequence(GainId())->GetId();
  auto& armed = *data::GetTypedValue<bool>(*sample, "Armed");
  armed.Set(true, nullptr);
  std::vector<bool> armedSeen;
  const auto watch = armed.AddChangedCallback([&] { armedSeen.push_back(armed.Get()); }, nullptr);
  armedSeen.clear();

  project->RemoveCurveSequence(*project->FindIdleCurveSequence(GainId()), &caller);
  EXPECT_EQ(Curves().size(), 3u) << "an idle curve is never removed here";

  project->RemoveCurveSequence(*first, &caller);
  EXPECT_EQ(BoundIds(*PatternOf(0, 0)), Ids{idleId}) << "the idle curve is bound again";
  EXPECT_EQ(armedSeen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(armed.Get());

  project->RemoveCurveSequence(*second, &caller);
  EXPECT_TRUE(Curves().empty()) << "the last curve takes the idle curve along";
  EXPECT_TRUE(BoundIds(*PatternOf(1, 0)).empty());
}

TEST_F(CurveSequencesTest, CurvesWithUnresolvableTargetsAreKeptWithAnError) {
  auto* orphan = AppendChild(*project, std::make_unique<CurveSequence>());
  LogCapture log;
  project->RemoveCurveSequence(*orphan, &caller);
  EXPECT_TRUE(log.Contains(logging::channel::Data, logging::Severity::Error,
                           "The target paramter id will always be valid for a parmater curve sequence."));
  orphan->TargetParameterId().Set(project->GetId(), nullptr);
  project->RemoveCurveSequence(*orphan, &caller);
  EXPECT_TRUE(log.Contains(logging::channel::Data, logging::Severity::Error,
                           "Parameter endpoint must be a data value of an audio node data group in a deckChannel."));
  EXPECT_EQ(Curves().size(), 1u);
}

TEST_F(CurveSequencesTest, CopiesAreRetargetedThroughTheEndpointTranslation) {
  DeckChannel* copyChannel = AddDeckChannel("Sample");
  CurveSequence* curve = project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller);
  CurveSequence* bend = project->AddPitchBendCurveSequence(*PatternOf(0, 0), &caller);
  const EndpointTranslation translation{sample->GetEndpointString(), copyChannel->GetEndpointString()};

  CurveSequence* copy = project->AddCurveSequenceCopy(*curve, translation, &caller);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, curve);
  EXPECT_EQ(copy->TargetParameterId().Get().value, Gain(*copyChannel).GetId());
  EXPECT_EQ(KeyFrameValues(*copy), std::vector<double>{0.5});
  CurveSequence* copiedIdle = project->FindIdleCurveSequence(Gain(*copyChannel).GetId());
  ASSERT_NE(copiedIdle, nullptr);
  EXPECT_EQ(project->AddCurveSequenceCopy(*project->FindIdleCurveSequence(GainId()), translation, &caller), copiedIdle)
      << "an idle curve gives the target's idle curve";
  EXPECT_EQ(IdleCurves().size(), 2u);

  CurveSequence* bendCopy = project->AddCurveSequenceCopy(*bend, translation, &caller);
  ASSERT_NE(bendCopy, nullptr);
  EXPECT_EQ(bendCopy->Type().Get(), CurveType::PitchBend);

  LogCapture log;
  EXPECT_EQ(project->AddCurveSequenceCopy(*curve, {drums->GetEndpointString(), translation.destination}, &caller),
            nullptr);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "If endpoint translation is requested then the source endpoint must match"));
  EXPECT_EQ(project->AddCurveSequenceCopy(*curve, {}, &caller)->TargetParameterId().Get(), GainId())
      << "no translation keeps the target";
}

TEST_F(CurveSequencesTest, RemovingCurvesForAnEndpointTakesWholeSegmentsOnly) {
  CurveSequence* kept = project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller);
  ChannelStrip* strip = GetChannelStrip(*drums, 0);
  strip->AddChild(Make("levelMeter"));
  CurveSequence* meter =
      project->AddParameterCurveSequence(*PatternOf(0, 1), "channelStrip.levelMeter.Left", true, &caller);
  project->AddParameterCurveSequence(*PatternOf(0, 1), kGain, true, &caller);
  project->AddPitchBendCurveSequence(*PatternOf(0, 1), &caller);
  project->AddControlChangeCurveSequence(*PatternOf(1, 1), 7, &caller);
  ASSERT_EQ(Curves().size(), 8u);

  project->RemoveCurveSequencesForEndpoint(GetLevel(*strip)->GetEndpointString(), &caller);
  EXPECT_EQ(Curves().size(), 6u) << "the level's curve and idle curve go, the level meter's stay";
  EXPECT_NE(project->FindIdleCurveSequence(meter->TargetParameterId().Get()), nullptr);

  project->RemoveCurveSequencesForEndpoint(drums->GetEndpointString(), &caller);
  EXPECT_EQ(Curves(), (std::vector<CurveSequence*>{kept, project->FindIdleCurveSequence(GainId())}))
      << "every curve of the deck, with the idle curves whose last curve went";
  EXPECT_FALSE(project->HasCurveSequenceForGroup(*drums));

  project->RemoveCurveSequencesForEndpoint("", &caller);
  EXPECT_TRUE(Curves().empty()) << "an empty endpoint matches every curve";
}

TEST_F(CurveSequencesTest, GroupsWithCurvesAreFoundAtAnyDepth) {
  EXPECT_FALSE(project->HasCurveSequenceForGroup(*graph));
  project->AddParameterCurveSequence(*PatternOf(0, 0), kGain, true, &caller);
  EXPECT_TRUE(project->HasCurveSequenceForGroup(*graph));
  EXPECT_TRUE(project->HasCurveSequenceForGroup(*sample));
  EXPECT_TRUE(project->HasCurveSequenceForGroup(*GetLevel(*GetChannelStrip(*sample, 0))));
  EXPECT_FALSE(project->HasCurveSequenceForGroup(*drums));
}

}  // namespace
}  // namespace velmor::tidewheel::model
