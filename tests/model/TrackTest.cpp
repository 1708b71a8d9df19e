#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SongViewTestSupport.h"
#include "model/CurveSequence.h"
#include "support/LogCapture.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Spans;
using velmor::testing::LogCapture;
using Span = std::pair<std::int32_t, std::int32_t>;

class TrackFixture : public testing::SongFixture {
 protected:
  // The clip as the engine keeps it: its audio window is its sample's play range.
  Clip* AddWindowedClip(Track& track, std::int32_t start, std::int32_t length) {
    Clip* clip = AddAudioClip(track, start, length);
    const audio::model::Sample* sample = clip->GetSample();
    clip->SourceAudioStart().Set(sample->StartPosition().Get(), nullptr);
    clip->SourceAudioEnd().Set(sample->EndPosition().Get(), nullptr);
    clip->PendingLength().Set(length, nullptr);
    return clip;
  }

  static std::vector<Span> Sorted(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end());
    return spans;
  }
};

struct OverlapCase {
  const char* name;
  Span old;
  Span placed;
  std::vector<Span> audioResult;  // sorted
  std::vector<Span> sceneResult;  // sorted
};

TEST_F(TrackFixture, PlacingAClipTrimsRemovesOrSplitsTheClipsItOverlaps) {
  const std::vector<OverlapCase> cases = {
      {"spanning old clip is split", {0, 3840}, {960, 960}, {{0, 960}, {960, 960}, {1920, 1920}}, {{960, 960}}},
      {"old clip over the new start loses its tail", {0, 1000}, {500, 1000}, {{0, 500}, {500, 1000}}, {{500, 1000}}},
      {"old clip over the new end loses its head", {1200, 800}, {500, 1000}, {{500, 1000}, {1500, 500}}, {{500, 1000}}},
      {"old clip inside goes", {600, 800}, {500, 1000}, {{500, 1000}}, {{500, 1000}}},
      {"clip ending at the new start stays", {0, 500}, {500, 1000}, {{0, 500}, {500, 1000}}, {{0, 500}, {500, 1000}}},
      {"clip starting at the new end stays",
       {1500, 500},
       {500, 1000},
       {{500, 1000}, {1500, 500}},
       {{500, 1000}, {1500, 500}}},
  };
  for (const OverlapCase& test : cases) {
    SCOPED_TRACE(test.name);
    Track& audio = *audioTracks[0];
    for (Clip* clip : GetClips(audio)) audio.RemoveChild(clip, nullptr);
    AddWindowedClip(audio, test.old.first, test.old.second);
    ASSERT_NE(
        arrangement
            ->CreateAudioClip(audio, DeckSample(*deck), *deck, test.placed.first, test.placed.second, nullptr, false)
            .first,
        nullptr);
    EXPECT_EQ(Sorted(Spans(audio)), test.audioResult);

    for (Clip* clip : GetClips(*sceneTrack)) sceneTrack->RemoveChild(clip, nullptr);
    AddSceneClip(test.old.first, test.old.second);
    auto placed = std::make_unique<Clip>();
    placed->Start().Set(test.placed.first, nullptr);
    placed->Length().Set(test.placed.second, nullptr);
    sceneTrack->AddClip(std::move(placed), false);
    EXPECT_EQ(Sorted(Spans(*sceneTrack)), test.sceneResult);
  }
}

TEST_F(TrackFixture, ASplitClipKeepsTheAudioBeforeTheNewClipAndItsCopyTheAudioAfter) {
  Track& audio = *audioTracks[0];
  Clip* old = AddWindowedClip(audio, 0, 3840);  // 2 s at 120 beats per minute
  arrangement->CreateAudioClip(audio, DeckSample(*deck), *deck, 960, 960, nullptr, false);
  ASSERT_EQ(audio.ClipCount(), 3);
  Clip* copy = audio.GetClip(1);
  EXPECT_EQ(old->GetSample()->EndPosition().Get(), 0.5);
  EXPECT_EQ(copy->Start().Get(), 1920);
  EXPECT_EQ(copy->GetSample()->StartPosition().Get(), 1.0);
  EXPECT_NE(copy->SampleId().Get(), old->SampleId().Get());
}

TEST_F(TrackFixture, AFailedSplitCopyIsLoggedAndReported) {
  Track& audio = *audioTracks[0];
  Clip* old = AddWindowedClip(audio, 0, 3840);
  old->AudioDeckId().Set(graph->GetId(), nullptr);  // no source deck: the copy cannot be made
  auto placed = std::make_unique<Clip>();
  placed->Start().Set(960, nullptr);
  placed->Length().Set(960, nullptr);
  LogCapture log;
  EXPECT_FALSE(audio.ResolveOverlaps(*placed));
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "Failed to make a copy of the clip that's being split."));
  EXPECT_EQ(Spans(audio), (std::vector<Span>{{0, 3840}}));
}

TEST_F(TrackFixture, ThePreviousClipHasTheGreatestEarlierStartAndTheFirstWinsATie) {
  Clip* first = AddSceneClip(0, 100);
  Clip* tieA = AddSceneClip(500, 100);
  AddSceneClip(500, 100);
  Clip* last = AddSceneClip(900, 100);
  EXPECT_EQ(sceneTrack->GetPreviousClip(*first), nullptr);
  EXPECT_EQ(sceneTrack->GetPreviousClip(*last), tieA);
  EXPECT_EQ(sceneTrack->GetClip(4), nullptr);
  EXPECT_EQ(sceneTrack->ClipCount(), 4);
}

TEST_F(TrackFixture, AutomationCommandsAddAndRemoveCurvesOfTheTrack) {
  const std::string endpoint = "application.project.arrangement.track[1]";
  EXPECT_EQ(Send(endpoint, "AddParameterAutomation", R"({"parameter_id":"12"})"),
            (testing::Answer{"INVALID_COMMAND", "The id of the parameter to add automation for must be specified."}));
  const data::Id target = PanOf(ChannelOf(*audioTracks[0])).GetId();
  EXPECT_EQ(Send(endpoint, "AddParameterAutomation", R"({"parameter_id":)" + std::to_string(target) + "}"),
            testing::kSuccess);
  const std::vector<CurveSequence*> curves = GetCurveSequences(*audioTracks[0]);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->TargetParameterId().Get(), data::Id(target));
  EXPECT_EQ(curves[0]->Type().Get(), CurveSequence::CurveType::Parameter);

  const testing::Answer invalid{"INVALID_COMMAND", "curve_sequence_id does not reference a valid CurveSequence."};
  EXPECT_EQ(Send(endpoint, "RemoveParameterAutomation", R"({"curve_sequence_id":-1})"), invalid);
  EXPECT_EQ(Send(endpoint, "RemoveParameterAutomation",
                 R"({"curve_sequence_id":)" + std::to_string(audioTracks[0]->GetId()) + "}"),
            invalid);
  EXPECT_EQ(Send(endpoint, "RemoveParameterAutomation", "{}"),
            (testing::Answer{"INVALID_COMMAND", "The id of the curve sequence to delete must be specified."}));
  EXPECT_EQ(Send(endpoint, "RemoveParameterAutomation",
                 R"({"curve_sequence_id":)" + std::to_string(curves[0]->GetId()) + "}"),
            testing::kSuccess);
  EXPECT_TRUE(GetCurveSequences(*audioTracks[0]).empty());
}

TEST_F(TrackFixture, ADuplicateFollowsTheNewChannelAndDropsCurvesItCannotRetarget) {
  Track& original = *audioTracks[0];
  Clip* clip = AddWindowedClip(original, 0, 3840);
  original.AddCurveSequence(PanOf(ChannelOf(original)).GetId());
  original.AddCurveSequence(data::GetTypedValue<double>(*project, "BPM")->GetId());
  auto channelCopy = data::DataGroup::DeepCopy(ChannelOf(original), factory);
  auto* channel = static_cast<AudioTrackChannel*>(AppendChild(*graph, std::move(channelCopy)));

  LogCapture log;
  std::unique_ptr<Track> copy = original.Duplicate(*channel);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->TrackChannelId().Get(), data::Id(channel->GetId()));
  const audio::model::Sample* newSample = GetSample(*GetSampleSlot(*GetSampler(*channel), 0));
  EXPECT_EQ(copy->GetClip(0)->SampleId().Get(), data::Id(newSample->GetId()));
  EXPECT_NE(copy->GetClip(0)->SampleId().Get(), clip->SampleId().Get());
  // The curve of the project's tempo has no counterpart on the channel: it goes.
  const std::vector<CurveSequence*> curves = GetCurveSequences(*copy);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->TargetParameterId().Get(), data::Id(PanOf(*channel).GetId()));
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "Could not retrieve relative endpoint for target parameter."));
  EXPECT_EQ(GetCurveSequences(original).size(), 2u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
