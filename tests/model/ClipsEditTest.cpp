#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SongViewTestSupport.h"
#include "support/LogCapture.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using testing::SetValue;
using testing::Spans;
using testing::ValueOf;
using velmor::testing::LogCapture;
using Span = std::pair<std::int32_t, std::int32_t>;
using EditType = Arrangement::ClipsEditType;

class ClipsEditFixture : public testing::SongFixture {
 protected:
  std::string Id(const data::Data& node) const { return std::to_string(node.GetId()); }

  Answer AddAudioClipCommand(const Track& track, int start, const std::string& extra = "") {
    return SendToArrangement("AddClip", R"({"start":)" + std::to_string(start) + R"(,"sample_index":0,"track_id":)" +
                                            Id(track) + R"(,"source_deck_id":)" + Id(*deck) + extra + "}");
  }

  std::string ProjectText() const { return serialization.Serialize(*project); }

  int ClipsBatchCount() const { return arrangement->ClipsBatchCount().Get(); }
  int SelectionBatchCount() const { return arrangement->ClipSelectionBatchCount().Get(); }
};

TEST_F(ClipsEditFixture, AGestureCommittedIsOneUndoEntryAndCancelledLeavesNoTrace) {
  AddSceneClip(0, 3840);
  AddAudioClip(*audioTracks[0], 0, 3840);
  registry.GetActionList()->Clear();
  const auto clipSpans = [this] {
    std::vector<std::vector<Span>> spans;
    for (const Track* track : GetTracks(*arrangement)) spans.push_back(Spans(*track));
    return spans;
  };
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    const std::string before = ProjectText();
    const auto spansBefore = clipSpans();
    const auto selection = arrangement->SelectedClips().Get();
    ASSERT_EQ(SendToArrangement("StartClipsEdit",
                                R"({"mode":1,"allowed_ids":[)" + Id(*project) + R"(],"action_title":"id-drag"})"),
              kSuccess);
    EXPECT_EQ(ClipsBatchCount(), 1);
    EXPECT_EQ(SendToArrangement("AddClip", R"({"start":3840,"scene_id":)" + Id(*scene) + "}"), kSuccess);
    EXPECT_EQ(AddAudioClipCommand(*audioTracks[0], 3840), kSuccess);
    EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":7680.0,"track_offset":1})"), kSuccess);
    EXPECT_EQ(SendToArrangement("CopySelectedClips", R"({"position_ticks":960.0})"), kSuccess);
    const std::string clipId = Id(*audioTracks[1]->GetClip(0));
    EXPECT_EQ(SendToArrangement("ResizeClipFromEnd", R"({"clip_id":)" + clipId + R"(,"length":480})"), kSuccess);
    EXPECT_EQ(SendToArrangement("EndClipsEdit", commit ? "{}" : R"({"commit_changes":false})"), kSuccess);
    EXPECT_EQ(ClipsBatchCount(), 0);
    EXPECT_EQ(arrangement->ClipsEditMode().Get(), EditType::NONE);
    if (!commit) {
      EXPECT_EQ(ProjectText(), before);
      EXPECT_EQ(arrangement->SelectedClips().Get(), selection);
      EXPECT_EQ(Undo().GetHistorySize(), 0u);
      continue;
    }
    ASSERT_EQ(Undo().GetHistorySize(), 1u);
    EXPECT_EQ(Undo().GetActionTitle(1), "id-drag");
    EXPECT_EQ(Spans(*audioTracks[1]), (std::vector<Span>{{7680, 480}, {960, 3840}}));
    EXPECT_EQ(Spans(*sceneTrack), (std::vector<Span>{{0, 3840}, {3840, 3840}}));
    Undo().Undo();
    EXPECT_EQ(clipSpans(), spansBefore);
    EXPECT_EQ(GetSampleSlots(*GetSampler(ChannelOf(*audioTracks[1]))).size(), 0u);
  }
}

TEST_F(ClipsEditFixture, ASecondEditIsRefusedAndAnUnknownModeToo) {
  EXPECT_EQ(SendToArrangement("StartClipsEdit", "{}"), (Answer{"INVALID_COMMAND", "The edit mode must be specified"}));
  EXPECT_EQ(SendToArrangement("StartClipsEdit", R"({"mode":7})"),
            (Answer{"INVALID_COMMAND", "The edit mode must be 0 (NONE), 1 (CUE_SIZE) or 2 (CUE_TEMPO)"}));
  EXPECT_EQ(SendToArrangement("StartClipsEdit", R"({"mode":2})"), kSuccess);
  LogCapture log;
  EXPECT_EQ(SendToArrangement("StartClipsEdit", R"({"mode":1})"),
            (Answer{"INVALID_COMMAND", "Clips edit is already active"}));
  EXPECT_EQ(arrangement->ClipsEditMode().Get(), EditType::CUE_TEMPO);
  EXPECT_EQ(ClipsBatchCount(), 1);
  EXPECT_EQ(SendToArrangement("EndClipsEdit", R"({"commit_changes":"no"})"), kSuccess);
  log.Clear();
  EXPECT_EQ(SendToArrangement("EndClipsEdit"), kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "Attempt to end a clips edit while there is no clips edit in progress."));
  EXPECT_EQ(ClipsBatchCount(), 0);
}

TEST_F(ClipsEditFixture, ATempoEditTakesTheAudioTrackSamplersAndCommitsWhileRecordingIsSuspended) {
  auto& sync = GetSampler(ChannelOf(*audioTracks[1]))->Sync();
  ASSERT_TRUE(arrangement->StartClipsEdit(EditType::CUE_TEMPO, {}, ""));
  sync.Set(true, nullptr);
  arrangement->EndClipsEdit(false);
  EXPECT_FALSE(sync.Get());

  ASSERT_TRUE(arrangement->StartClipsEdit(EditType::CUE_TEMPO, {}, "id-tempo"));
  sync.Set(true, nullptr);
  {
    data::ActionList::ScopedSuspend suspend(&Undo());
    arrangement->EndClipsEdit(true);
  }
  ASSERT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-tempo");
}

TEST_F(ClipsEditFixture, DestroyingAnArrangementInAnEditReleasesItsHold) {
  ASSERT_TRUE(arrangement->StartClipsEdit(EditType::CUE_SIZE, {}, ""));
  std::vector<int> counts;
  testing::HandleOwner owner;
  owner.Keep(arrangement->ClipsBatchCount().GetTypedCallbacks().Add(
      &owner, [&counts](const data::BatchCount& count) { counts.push_back(count.value); }));
  // The removal raises the counter for good; the hold's raise is taken back last.
  project->RemoveChild(arrangement, nullptr);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 1);
}

TEST_F(ClipsEditFixture, InsertingASceneShiftsLaterClipsByWholeBeats) {
  AddSceneClip(0, 960);
  AddSceneClip(960, 960);
  AddSceneClip(3000, 960);
  for (const auto& [length, shift] : std::vector<std::pair<double, int>>{{3840.0, 3840}, {1000.0, 1920}}) {
    SCOPED_TRACE(length);
    scene->Length().Set(length, nullptr);
    const std::vector<Span> before = Spans(*sceneTrack);
    EXPECT_EQ(SendToArrangement("AddClip", R"({"start":960,"insert":true,"scene_id":)" + Id(*scene) + "}"), kSuccess);
    const std::vector<Clip*> clips = GetClips(*sceneTrack);
    EXPECT_EQ(clips[0]->Start().Get(), 0);
    EXPECT_EQ(clips[1]->Start().Get(), before[1].first + shift);
    EXPECT_EQ(clips.back()->Start().Get(), 960);
    EXPECT_EQ(arrangement->SelectedClips().Get(), std::unordered_set<data::Id>{clips.back()->GetId()});
    EXPECT_EQ(arrangement->SongAnchorPosition().Get(), 960.0);
    EXPECT_EQ(ValueOf<data::Id>(*project, "SelectedTrackId"), data::Id(sceneTrack->GetId()));
    for (Clip* clip : clips) {
      if (clip->Start().Get() >= 960) sceneTrack->RemoveChild(clip, nullptr);
    }
    AddSceneClip(960, 960);
  }
  EXPECT_EQ(ClipsBatchCount(), 0);
  EXPECT_EQ(SelectionBatchCount(), 0);
}

TEST_F(ClipsEditFixture, AddingOpensItsOwnActionOnlyWhenNoneTakesTheArrangementsChanges) {
  ASSERT_NE(arrangement->AddSceneClip(*sceneTrack, 0, 960, scene->GetId(), false, false), nullptr);
  ASSERT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-command-clip-add");
  ASSERT_TRUE(arrangement->StartClipsEdit(EditType::CUE_SIZE, {project->GetId()}, "id-gesture"));
  arrangement->AddSceneClip(*sceneTrack, 960, 960, scene->GetId(), false, false);
  arrangement->AddAudioClipFromSourceDeck(*audioTracks[0], 0, 0, deck->GetId(), false);
  arrangement->EndClipsEdit(true);
  ASSERT_EQ(Undo().GetHistorySize(), 2u);
  EXPECT_EQ(Undo().GetActionTitle(2), "id-gesture");
  EXPECT_EQ(arrangement->AddSceneClip(*audioTracks[0], 0, 960, scene->GetId(), false, false), nullptr);
  EXPECT_EQ(arrangement->AddSceneClip(*sceneTrack, 0, 960, data::Id{}, false, false), nullptr);
  EXPECT_EQ(Undo().GetHistorySize(), 2u);
}

TEST_F(ClipsEditFixture, AddClipRefusesIncompleteRequests) {
  struct Case {
    std::string parameters;
    std::string error;
  };
  const std::string sceneTrackId = Id(*sceneTrack);
  const std::vector<Case> cases = {
      {R"({"start":1.5,"scene_id":1})", "The clip 'start' must be specified"},
      {R"({"start":0})", "Either a 'scene_id' or 'sample_index' parameter must be given when adding a clip"},
      {R"({"start":0,"sample_index":0})", "The clip 'track_id' must be specified for an audio clip"},
      {R"({"start":0,"sample_index":0,"track_id":)" + Id(*scene) + "}",
       "The track specified by 'track_id' was not found"},
      {R"({"start":0,"scene_id":)" + sceneTrackId + "}", "The scene specified by 'scene_id' was not found"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(SendToArrangement("AddClip", test.parameters), (Answer{"INVALID_COMMAND", test.error}))
        << test.parameters;
  }
  arrangement->TrackViewOrder().Set({sceneTrack->GetId()}, nullptr);
  EXPECT_EQ(SendToArrangement("AddClip", R"({"start":0,"sample_index":0,"track_id":)" + sceneTrackId + "}"),
            (Answer{"INVALID_COMMAND", "No audio track exists to which to drop audio clip"}));
  arrangement->TrackViewOrder().Set({sceneTrack->GetId(), sceneTrack->GetId()}, nullptr);
  EXPECT_EQ(SendToArrangement("AddClip", R"({"start":0,"sample_index":0,"track_id":)" + sceneTrackId + "}"),
            (Answer{"INVALID_COMMAND", "Scene track in unexpected position"}));
  EXPECT_EQ(Undo().GetHistorySize(), 2u) << "only the two view orders";
}

TEST_F(ClipsEditFixture, AudioDroppedOnTheSceneTrackLandsOnTheFirstAudioTrackWithTheDeckPadsMixing) {
  SetValue(*GetPan(*deck->GetChannelStrips()[0]), "Position", -0.5);
  Undo().Clear();
  EXPECT_EQ(AddAudioClipCommand(*sceneTrack, 960), kSuccess);
  ASSERT_EQ(audioTracks[0]->ClipCount(), 1);
  Clip* clip = audioTracks[0]->GetClip(0);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{960, 3840}}));
  EXPECT_EQ(clip->AudioDeckId().Get(), data::Id(deck->GetId()));
  EXPECT_EQ(ValueOf<data::Id>(*project, "SelectedTrackId"), data::Id(audioTracks[0]->GetId()));
  const auto* parameters = clip->GetChild("audioClipPlaybackParameters", 0);
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(ValueOf<double>(*parameters, "PanPosition"), -0.5);
  EXPECT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-command-clip-add");

  // Without a deck nothing is added, and the track is still selected.
  EXPECT_EQ(SendToArrangement("AddClip", R"({"start":0,"sample_index":0,"track_id":)" + Id(*audioTracks[1]) + "}"),
            kSuccess);
  EXPECT_EQ(audioTracks[1]->ClipCount(), 0);
  EXPECT_EQ(ValueOf<data::Id>(*project, "SelectedTrackId"), data::Id(audioTracks[1]->GetId()));
}

TEST_F(ClipsEditFixture, AnEndlessSampleGetsAConcreteEndAndTheInitialClipRequestIsDone) {
  for (const bool reversed : {false, true}) {
    audio::model::Sample& source = DeckSample(*deck);
    SetValue(source, "Endless", true);
    SetValue(source, "Reverse", reversed);
    SetValue(source, "SourceFileLength", 7.0);
    audioTracks[1]->AddInitialClip().Set(true, nullptr);
    audioTracks[1]->InitialClipPosition().Set(1920, nullptr);
    Clip* clip =
        arrangement->AddAudioClip(*audioTracks[1], reversed ? 9000 : 0, 960, source, *deck, false, false, false, false);
    ASSERT_NE(clip, nullptr);
    const audio::model::Sample* sample = clip->GetSample();
    EXPECT_FALSE(ValueOf<bool>(*sample, "Endless"));
    EXPECT_EQ(sample->EndPosition().Get(), reversed ? 0.0 : 7.0);
    EXPECT_FALSE(audioTracks[1]->AddInitialClip().Get());
    EXPECT_EQ(audioTracks[1]->InitialClipPosition().Get(), 0);
  }
  EXPECT_EQ(AddAudioClip(*audioTracks[1], 20000, 0)->Length().Get(), 1);
}

TEST_F(ClipsEditFixture, MovedClipsKeepTheirLayout) {
  Clip* a = AddAudioClip(*audioTracks[0], 1920, 960);
  Clip* b = AddAudioClip(*audioTracks[0], 3840, 960);
  Select({a, b});
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":0})"), kSuccess);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{0, 960}, {1920, 960}}));
  EXPECT_EQ(arrangement->SelectedClips().Get(), (std::unordered_set<data::Id>{a->GetId(), b->GetId()}));
  // Neighbours moved together do not trim one another on the way.
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":1500})"), kSuccess);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{1500, 960}, {3420, 960}}));
  Select({a, AddAudioClip(*audioTracks[0], 2460, 960)});
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":2000})"), kSuccess);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{2000, 960}, {3920, 460}, {2960, 960}}));
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", "{}"),
            (Answer{"INVALID_COMMAND", "'position_ticks' for a move operation must be specified"}));
  EXPECT_EQ(ClipsBatchCount(), 0);
  EXPECT_EQ(SelectionBatchCount(), 0);
}

TEST_F(ClipsEditFixture, TrackOffsetsAreClampedAndSceneClipsKeepTheirTrack) {
  Clip* audio = AddAudioClip(*audioTracks[0], 0, 960);
  Clip* sceneClip = AddSceneClip(0, 960);
  project->GetTypedChild<data::DataGroup>("arrangement", 0);
  data::GetTypedValue<data::Id>(*project, "DisplayedAudioClipIdOfClipView")->Set(audio->GetId(), nullptr);
  Select({audio, sceneClip});
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":960,"track_offset":5})"), kSuccess);
  EXPECT_EQ(Spans(*sceneTrack), (std::vector<Span>{{960, 960}}));
  EXPECT_EQ(audioTracks[0]->ClipCount(), 0);
  ASSERT_EQ(Spans(*audioTracks[1]), (std::vector<Span>{{960, 960}}));
  const Clip* moved = audioTracks[1]->GetClip(0);
  EXPECT_EQ(arrangement->SelectedClips().Get(), (std::unordered_set<data::Id>{moved->GetId(), sceneClip->GetId()}));
  EXPECT_EQ(ValueOf<data::Id>(*project, "DisplayedAudioClipIdOfClipView"), data::Id(moved->GetId()));
  EXPECT_EQ(ValueOf<data::Id>(*project, "SelectedTrackId"), data::Id(audioTracks[1]->GetId()));
  EXPECT_EQ(audioTracks[1]->SelectedAudioDeckId().Get(), data::Id(deck->GetId()));

  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":960,"track_offset":-3})"), kSuccess);
  EXPECT_EQ(audioTracks[0]->ClipCount(), 1) << "from position 2 up to position 1, never 0";
}

TEST_F(ClipsEditFixture, AMoveWithAMissingDestinationMovesNothing) {
  Clip* first = AddAudioClip(*audioTracks[0], 0, 960);
  Clip* second = AddAudioClip(*audioTracks[1], 0, 960);
  arrangement->TrackViewOrder().Set({sceneTrack->GetId(), audioTracks[0]->GetId(), 424242}, nullptr);
  Select({first, second});
  const std::string before = ProjectText();
  EXPECT_EQ(SendToArrangement("MoveSelectedClips", R"({"position_ticks":100,"track_offset":1})"),
            (Answer{"INVALID_COMMAND", "Move command specifies invalid destination track"}));
  EXPECT_EQ(ProjectText(), before);
  // A position that is no finite number does not reach the command.
  data::DataCommand infinite("MoveSelectedClips", arrangement->GetId(), "arrangement");
  infinite.AddParameter("position_ticks", data::ValueVariant(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(arrangement->ProcessCommand(infinite, caller).error,
            "'position_ticks' for a move operation must be specified");
  EXPECT_EQ(ProjectText(), before);
}

TEST_F(ClipsEditFixture, CopiesWithInsertShiftEachDestinationOnce) {
  Clip* a = AddAudioClip(*audioTracks[0], 0, 500);
  Clip* b = AddAudioClip(*audioTracks[0], 500, 500);
  AddAudioClip(*audioTracks[0], 4000, 960);
  Select({a, b});
  EXPECT_EQ(SendToArrangement("CopySelectedClips", R"({"position_ticks":3840,"insert":true})"), kSuccess);
  std::vector<Span> spans = Spans(*audioTracks[0]);
  std::sort(spans.begin(), spans.end());
  EXPECT_EQ(spans, (std::vector<Span>{{0, 500}, {500, 500}, {3840, 500}, {4340, 500}, {5920, 960}}));
  EXPECT_EQ(arrangement->SelectedClips().Get().size(), 2u);
  EXPECT_FALSE(arrangement->SelectedClips().Get().contains(a->GetId()));
}

TEST_F(ClipsEditFixture, ResizingTrimsTheClipAndItsNeighbours) {
  Clip* left = AddAudioClip(*audioTracks[0], 0, 1920);
  Clip* clip = AddAudioClip(*audioTracks[0], 1920, 1920);
  left->UnconstrainedSourceAudioEnd().Set(5.0, nullptr);
  const std::string id = Id(*clip);
  EXPECT_EQ(SendToArrangement("ResizeClipFromStart", R"({"clip_id":)" + id + R"(,"start":960})"), kSuccess);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{0, 960}, {960, 2880}}));
  EXPECT_EQ(left->UnconstrainedSourceAudioEnd().Get(), -1.0);
  EXPECT_EQ(SendToArrangement("ResizeClipFromStart", R"({"clip_id":)" + id + R"(,"start":9000})"), kSuccess);
  EXPECT_EQ(clip->Length().Get(), 1);
  EXPECT_EQ(SendToArrangement("ResizeClipFromEnd", R"({"clip_id":)" + id + R"(})"),
            (Answer{"INVALID_COMMAND", "A new clip length must be specified"}));
  EXPECT_EQ(SendToArrangement("ResizeClipFromEnd", R"({"clip_id":)" + Id(*sceneTrack) + R"(,"length":5})"),
            (Answer{"INVALID_COMMAND", "The id of the clip we want to resize does not point to a valid clip"}));
  EXPECT_EQ(SendToArrangement("ResizeClipFromEnd", R"({"clip_id":)" + Id(*AddSceneClip(0, 5)) + R"(,"length":5})"),
            (Answer{"INVALID_COMMAND", "The clip we are attempting to resize is not an audio clip"}));
}

TEST_F(ClipsEditFixture, ARegionResizeWritesTheEndFirstOnlyWhenTheStartWouldPassIt) {
  Clip* clip = AddAudioClip(*audioTracks[0], 0, 3840);
  audio::model::Sample* sample = clip->GetSample();
  std::vector<std::string> order;
  testing::HandleOwner owner;
  for (data::DataValueBase* value :
       std::vector<data::DataValueBase*>{&sample->StartPosition(), &sample->EndPosition()}) {
    owner.Keep(value->AddChangedCallback([&order, value] { order.push_back(value->GetName()); }, nullptr));
  }
  struct Case {
    double start, end;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {{2.0, 4.0, {"StartPosition", "EndPosition"}},
                                   {5.0, 6.0, {"EndPosition", "StartPosition"}},
                                   {1.0, 3.0, {"StartPosition", "EndPosition"}}};
  for (const Case& test : cases) {
    order.clear();
    EXPECT_EQ(SendToArrangement("ResizeClipRegion", R"({"clip_id":)" + Id(*clip) + R"(,"start_position":)" +
                                                        std::to_string(test.start) + R"(,"end_position":)" +
                                                        std::to_string(test.end) + "}"),
              kSuccess);
    EXPECT_EQ(order, test.order) << test.start;
    EXPECT_EQ(clip->SourceAudioStart().Get(), test.start);
    EXPECT_EQ(clip->Length().Get(), static_cast<std::int32_t>((test.end - test.start) * 1920));
  }
  EXPECT_EQ(SendToArrangement("ResizeClipRegion", R"({"clip_id":)" + Id(*clip) + R"(,"start_position":1})"),
            (Answer{"INVALID_COMMAND", "A new end position must be specified"}));
}

TEST_F(ClipsEditFixture, CancellingPendingChangesRestoresThemAndToleratesMissingClips) {
  Clip* clip = AddAudioClip(*audioTracks[0], 0, 3840);
  clip->PendingStart().Set(77, nullptr);
  clip->SourceAudioEnd().Set(9.0, nullptr);
  EXPECT_EQ(SendToArrangement("CancelPendingClipChanges", R"({"clip_id":)" + Id(*clip) + "}"), kSuccess);
  EXPECT_EQ(clip->PendingStart().Get(), 0);
  EXPECT_EQ(clip->SourceAudioEnd().Get(), 2.0);
  const std::string id = Id(*clip);
  audioTracks[0]->RemoveChild(clip, nullptr);
  LogCapture log;
  EXPECT_EQ(SendToArrangement("CancelPendingClipChanges", R"({"clip_id":)" + id + "}"), kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error, "Invalid clip id"));
  EXPECT_EQ(SendToArrangement("CancelPendingClipChanges", "{}"),
            (Answer{"INVALID_COMMAND", "The id of the clip to end resizing must be specified"}));
}

}  // namespace
}  // namespace velmor::tidewheel::model
