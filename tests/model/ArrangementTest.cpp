#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SongViewTestSupport.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "support/LogCapture.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using testing::SetValue;
using testing::ValueOf;
using velmor::testing::LogCapture;

// Stands in for the engine's transport and arrangement controllers.
class RecordingInterfaces : public Arrangement::TransportInterface, public Arrangement::ArrangementInterface {
 public:
  void Play(bool play) override { calls.push_back(std::string("Play ") + (play ? "1" : "0")); }
  void Record(bool record) override { calls.push_back(std::string("Record ") + (record ? "1" : "0")); }
  void CalculateProjectedClipLength(const std::string& url) override { calls.push_back("Length " + url); }
  std::vector<std::string> calls;
};

using ArrangementFixture = testing::SongFixture;

TEST_F(ArrangementFixture, ValuesAreDeclaredInOrderWithTheirFlags) {
  struct Row {
    const char* name;
    bool undoable;
  };
  const std::vector<Row> rows = {{"AudioInputMonitoringEnabled", false},
                                 {"IsPlaying", false},
                                 {"Length", false},
                                 {"IsRecording", false},
                                 {"IsRecordingOrWriting", false},
                                 {"ClipsBatchCount", true},
                                 {"ClipSelectionBatchCount", true},
                                 {"ClipsEditMode", false},
                                 {"ViewLength", false},
                                 {"Position", false},
                                 {"PendingPosition", false},
                                 {"SongAnchorPosition", false},
                                 {"HorizontalScrollPosition", false},
                                 {"VerticalScrollPosition", false},
                                 {"EndOfPlayLimit", false},
                                 {"PlayingSceneId", false},
                                 {"SelectedClips", false},
                                 {"TrackViewOrder", true},
                                 {"UpdateScenePadSelection", false},
                                 {"ZoomLevel", false},
                                 {"SupportedZoomLevels", false},
                                 {"SongViewTrackSidebarWidth", false},
                                 {"SidebarAreaSelected", false},
                                 {"LoopStart", true},
                                 {"LoopEnd", true},
                                 {"LoopActive", true},
                                 {"ProjectedClipLength", false},
                                 {"ShowAutomationView", false}};
  const auto& values = arrangement->GetValues();
  ASSERT_EQ(values.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(values[i]->GetName(), rows[i].name);
    EXPECT_TRUE(values[i]->IsFullSerialisationOnly());
    EXPECT_EQ(values[i]->IsExcludedFromUndo(), !rows[i].undoable);
  }
  EXPECT_EQ(ValueOf<double>(*arrangement, "PendingPosition"), -1.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "LoopEnd"), 3840.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "ZoomLevel"), 16.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "EndOfPlayLimit"), 300.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "SongViewTrackSidebarWidth"), 163.0);
  EXPECT_TRUE(ValueOf<bool>(*arrangement, "UpdateScenePadSelection"));
  EXPECT_EQ(ValueOf<std::vector<double>>(*arrangement, "SupportedZoomLevels"),
            (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512}));
  EXPECT_EQ(arrangement->Length().GetPresets().at("BEAT_LENGTH_IN_TICKS"), 960.0);
  EXPECT_EQ(arrangement->Length().GetPresets().at("BAR_LENGTH_IN_TICKS"), 3840.0);

  SetValue(*arrangement, "ZoomLevel", 1000.0);
  SetValue(*arrangement, "SongViewTrackSidebarWidth", 100.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "ZoomLevel"), 512.0);
  EXPECT_EQ(ValueOf<double>(*arrangement, "SongViewTrackSidebarWidth"), 163.0);
}

TEST_F(ArrangementFixture, OnlyTheLoopAndTheTrackOrderAreUndone) {
  const std::string endpoint = "application.project.arrangement.";
  for (const char* name : {"Position", "ZoomLevel"}) Send(endpoint + name, "SetData", R"({"data":2.0})");
  Send(endpoint + "SelectedClips", "SetData", R"({"data":[5]})");
  EXPECT_EQ(Undo().GetHistorySize(), 0u);
  for (const char* name : {"LoopStart", "LoopEnd"}) Send(endpoint + name, "SetData", R"({"data":2.0})");
  Send(endpoint + "LoopActive", "SetData", R"({"data":true})");
  Send(endpoint + "TrackViewOrder", "SetData", R"({"data":[]})");
  EXPECT_EQ(Undo().GetHistorySize(), 4u);
}

TEST_F(ArrangementFixture, TransportCommandsNeedTheirFlagAndARegisteredInterface) {
  EXPECT_EQ(SendToArrangement("Play", R"({"play":"yes"})"),
            (Answer{"INVALID_COMMAND", "The arrangement play state must be specified"}));
  EXPECT_EQ(SendToArrangement("Record", R"({"record":1})"),
            (Answer{"INVALID_COMMAND", "The arrangement recording state must be specified"}));
  EXPECT_EQ(SendToArrangement("SetProjectedClipLength", "{}"),
            (Answer{"INVALID_COMMAND", "The url of the dragged file must be specified"}));
  EXPECT_EQ(SendToArrangement("Play", R"({"play":true})"),
            (Answer{"INVALID_COMMAND", "The arrangement has no transport interface registered"}));
  EXPECT_EQ(SendToArrangement("SetProjectedClipLength", R"({"url":"file:///a.wav"})"),
            (Answer{"INVALID_COMMAND", "The arrangement has no arrangement interface registered"}));

  RecordingInterfaces interfaces;
  arrangement->SetControllerInterface<Arrangement::TransportInterface>(&interfaces);
  arrangement->SetControllerInterface<Arrangement::ArrangementInterface>(&interfaces);
  EXPECT_EQ(SendToArrangement("Play", R"({"play":true})"), kSuccess);
  EXPECT_EQ(SendToArrangement("Record", R"({"record":false})"), kSuccess);
  EXPECT_EQ(SendToArrangement("SetProjectedClipLength", R"({"url":"file:///a.wav"})"), kSuccess);
  EXPECT_EQ(interfaces.calls, (std::vector<std::string>{"Play 1", "Record 0", "Length file:///a.wav"}));
  EXPECT_FALSE(ValueOf<bool>(*arrangement, "IsPlaying"));
  arrangement->RemoveControllerInterface<Arrangement::TransportInterface>(&interfaces);
  arrangement->RemoveControllerInterface<Arrangement::ArrangementInterface>(&interfaces);
}

TEST_F(ArrangementFixture, TrackOffsetsKeepEveryTrackOffViewPositionZero) {
  std::vector<data::Id> order(8, data::Id{});
  arrangement->TrackViewOrder().Set(order, nullptr);
  struct Case {
    int offset;
    std::vector<int> indices;
    int clamped;
  };
  for (const Case& test : {Case{4, {3, 5}, 2}, Case{-5, {3, 5}, -2}, Case{-3, {1}, 0}, Case{-1, {0}, 0},
                           Case{0, {3}, 0}, Case{3, {}, 0}, Case{1, {7}, 0}}) {
    EXPECT_EQ(arrangement->ClampTrackOffset(test.offset, test.indices), test.clamped) << test.offset;
  }
}

TEST_F(ArrangementFixture, TheSelectionSpanIsZeroWhenAnyIdentifierIsNoClip) {
  Clip* a = AddSceneClip(1920, 960);
  Clip* b = AddSceneClip(3840, 1000);
  Select({a, b});
  EXPECT_EQ(arrangement->GetSelectionStartPosition(), 1920);
  EXPECT_EQ(arrangement->GetSelectionEndPosition(), 4840);
  arrangement->MoveSongAnchorToSelection();
  EXPECT_EQ(arrangement->SongAnchorPosition().Get(), 1920.0);
  sceneTrack->RemoveChild(b, nullptr);
  EXPECT_EQ(arrangement->GetSelectionStartPosition(), 0);
  EXPECT_EQ(arrangement->GetSelectionEndPosition(), 0);
}

TEST_F(ArrangementFixture, ClipsOfTwoDecksAreMultipleDecksAndStrayIdentifiersAreLogged) {
  Clip* a = AddAudioClip(*audioTracks[0], 0, 960);
  Clip* b = AddAudioClip(*audioTracks[1], 0, 960);
  Select({a, b});
  EXPECT_FALSE(arrangement->IsMultipleAudioDecksSelected());
  SourceDeck* other = AddSourceDeck(1.0);
  Clip* c = arrangement->CreateAudioClip(*audioTracks[1], DeckSample(*other), *other, 960, 960, nullptr, true).first;
  arrangement->SelectedClips().Set({a->GetId(), c->GetId(), 999999}, nullptr);
  LogCapture log;
  EXPECT_TRUE(arrangement->IsMultipleAudioDecksSelected());
  arrangement->SelectedClips().Set({a->GetId(), 999999}, nullptr);
  EXPECT_FALSE(arrangement->IsMultipleAudioDecksSelected());
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "The selected clip should always be found in the registry"));
}

TEST_F(ArrangementFixture, AudibleClipsSkipSilentTracksAndCountSceneNotesInsideTheWindow) {
  // A scene whose one note starts 500 ticks into the scene.
  auto* sequence = AppendChild(*project, std::make_unique<NoteSequence>());
  sequence->AddNote(0, 60, 500.0, 100.0, 100, nullptr);
  auto* pattern = AppendChild(*scene, std::make_unique<Pattern>());
  pattern->ActiveNoteSequenceId().Set(sequence->GetId(), nullptr);
  AddSceneClip(1000, 3840);
  // The note lies at 1500: a range ending before it hears nothing; its ends count.
  EXPECT_FALSE(arrangement->HasAudibleClipsInRange(0, 1499, -1));
  EXPECT_TRUE(arrangement->HasAudibleClipsInRange(0, 1500, -1));
  EXPECT_TRUE(arrangement->HasAudibleClipsInRange(1500, 1500, -1));
  EXPECT_FALSE(arrangement->HasAudibleClipsInRange(1501, 9000, -1));
  EXPECT_FALSE(arrangement->HasAudibleClipsInRange(0, 1500, sceneChannel->GetId()));

  AddAudioClip(*audioTracks[0], 6000, 960);
  EXPECT_TRUE(arrangement->HasAudibleClipsInRange(6960, 7000, -1));
  auto& muteSolo = *GetMuteSolo(*GetChannelStrip(ChannelOf(*audioTracks[0]), 0));
  SetValue(muteSolo, "Muted", true);
  EXPECT_FALSE(arrangement->HasAudibleClipsInRange(6960, 7000, -1));
  SetValue(muteSolo, "Muted", false);
  SetValue(muteSolo, "SoloedOut", true);
  EXPECT_FALSE(arrangement->HasAudibleClipsInRange(6960, 7000, -1));
}

TEST_F(ArrangementFixture, TheSamplerOfAClipIsItsTrackChannelsSampler) {
  Clip* audio = AddAudioClip(*audioTracks[0], 0, 960);
  EXPECT_EQ(arrangement->GetClipSamplerId(*audio), data::Id(GetSampler(ChannelOf(*audioTracks[0]))->GetId()));
  EXPECT_EQ(arrangement->GetClipSamplerId(*AddSceneClip(0, 960)), data::Id{});
  audioTracks[0]->TrackChannelId().Set(sceneChannel->GetId(), nullptr);
  LogCapture log;
  EXPECT_EQ(arrangement->GetClipSamplerId(*audio), data::Id{});
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "Track's TrackChannelId does not reference a valid AudioTrackChannel"));
}

TEST_F(ArrangementFixture, OnlyAudioTracksAreRemoved) {
  LogCapture log;
  arrangement->RemoveTrack(*sceneTrack);
  EXPECT_TRUE(
      log.Contains(logging::channel::Model, logging::Severity::Error, "Only tracks of type AUDIO can be removed"));
  arrangement->RemoveTrack(*audioTracks[1]);
  EXPECT_EQ(GetTracks(*arrangement), (std::vector<Track*>{sceneTrack, audioTracks[0]}));
  EXPECT_EQ(Undo().GetHistorySize(), 1u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
