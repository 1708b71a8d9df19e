#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "SongViewTestSupport.h"
#include "model/Recording.h"
#include "support/LogCapture.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;
using testing::SetValue;
using testing::Spans;
using velmor::testing::LogCapture;
using Span = std::pair<std::int32_t, std::int32_t>;

Answer Refused(const std::string& text) { return Answer{"INVALID_COMMAND", text}; }

class AudioTrackCommandsFixture : public testing::SongFixture {
 protected:
  AudioTrackCommandsFixture() {
    master = AppendChild(*graph, std::make_unique<MasterChannel>());
    input = AppendChild(*graph, std::make_unique<audio::model::AudioInput>());
    audioTracks[0]->Name().Set("Audio 1", nullptr);
    audioTracks[1]->Name().Set("Audio 2", nullptr);
    Undo().Clear();
  }

  Answer SendToProject(const std::string& name, const std::string& parameters = "{}") {
    return Send("application.project", name, parameters);
  }
  Answer WithId(const std::string& name, const data::Data& node) {
    return SendToProject(name, R"({"id":)" + std::to_string(node.GetId()) + "}");
  }

  std::string ProjectText() const { return serialization.Serialize(*project); }

  // The connections of the graph from one node to another.
  int ConnectionsBetween(const data::DataGroup& from, const data::DataGroup& to) const {
    int count = 0;
    for (const auto& entry : graph->GetChildEntries("connection")) {
      auto* connection = static_cast<audio::model::Connection*>(entry.child.get());
      if (connection->From().Get().value == from.GetId() && connection->To().Get().value == to.GetId()) ++count;
    }
    return count;
  }

  MasterChannel* master = nullptr;
  audio::model::AudioInput* input = nullptr;
};

TEST_F(AudioTrackCommandsFixture, TrackNamesCountOnlyTheOtherAudioTracks) {
  sceneTrack->Name().Set("Audio 3", nullptr);
  auto* bass = AddAudioTrack();
  bass->Name().Set("Bass 7", nullptr);
  const struct {
    Track* named;
    const char* desired;
    const char* expected;
  } cases[] = {
      {audioTracks[0], "Audio 1", "Audio 1"},  // its own name does not count
      {audioTracks[0], "Audio 2", "Audio 3"},  // the scene track's name does not count
      {audioTracks[0], "Bass 7", "Bass 8"},
      {bass, "Drums", "Drums"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desired);
    audioTracks[0]->Name().Set("Audio 1", nullptr);
    project->SetUniqueTrackName(*c.named, c.desired);
    EXPECT_EQ(c.named->Name().Get(), c.expected);
  }
}

TEST_F(AudioTrackCommandsFixture, RemoveAudioTrackRefusesWithoutChangingAnything) {
  auto* strayTrack = AddAudioTrack();
  strayTrack->TrackChannelId().Set(sceneChannel->GetId(), nullptr);
  const std::string before = ProjectText();
  const std::pair<std::string, Answer> cases[] = {
      {"{}", Refused("Missing parameter \"id\"")},
      {R"({"id":"1"})", Refused("Missing parameter \"id\"")},
      {R"({"id":)" + std::to_string(deck->GetId()) + "}", Refused("Track ID does not refer to a track")},
      {R"({"id":)" + std::to_string(sceneTrack->GetId()) + "}", Refused("Only audio tracks can be removed")},
      {R"({"id":)" + std::to_string(strayTrack->GetId()) + "}",
       Refused("Audio track channel ID does not refer to an audio track channel")},
  };
  for (const auto& [parameters, answer] : cases) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(SendToProject("RemoveAudioTrack", parameters), answer);
    EXPECT_EQ(ProjectText(), before);
  }
}

TEST_F(AudioTrackCommandsFixture, RemoveAudioTrackTakesTrackAndChannelAsOneUndoStep) {
  AddAudioClip(*audioTracks[0], 0, 3840);
  Undo().Clear();
  const std::string before = ProjectText();
  const data::Id channelId = audioTracks[0]->TrackChannelId().Get();
  ASSERT_EQ(WithId("RemoveAudioTrack", *audioTracks[0]), kSuccess);
  EXPECT_EQ(GetTracks(*arrangement).size(), 2u);
  EXPECT_EQ(registry.Find(channelId), nullptr);
  ASSERT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-command-track-remove-audio");
  Undo().Undo();
  EXPECT_EQ(ProjectText(), before);
}

TEST_F(AudioTrackCommandsFixture, DuplicateAudioTrackCopiesChannelTrackSelectionAndViewPlace) {
  Clip* first = AddAudioClip(*audioTracks[0], 960, 3840);
  Clip* second = AddAudioClip(*audioTracks[0], 7680, 960);
  Clip* other = AddAudioClip(*audioTracks[1], 0, 960);
  Select({first, second, other});
  AudioTrackChannel& source = ChannelOf(*audioTracks[0]);
  SetValue(source, "AutomatableParameters", std::unordered_set<data::Id>{PanOf(source).GetId()});
  Undo().Clear();
  const std::string before = ProjectText();
  const auto order = arrangement->TrackViewOrder().Get();

  ASSERT_EQ(WithId("DuplicateAudioTrack", *audioTracks[0]), kSuccess);
  const std::vector<Track*> tracks = GetTracks(*arrangement);
  ASSERT_EQ(tracks.size(), 4u);
  Track& copy = *tracks.back();
  EXPECT_EQ(copy.Name().Get(), "Audio 3");
  EXPECT_EQ(Spans(copy), (std::vector<Span>{{960, 3840}, {7680, 960}}));
  AudioTrackChannel& channel = ChannelOf(copy);
  EXPECT_NE(&channel, &ChannelOf(*audioTracks[0]));
  EXPECT_TRUE(testing::ValueOf<std::unordered_set<data::Id>>(channel, "AutomatableParameters").empty());
  EXPECT_EQ(ConnectionsBetween(*input, channel), 2);
  EXPECT_EQ(ConnectionsBetween(channel, *master), 2);
  EXPECT_EQ(arrangement->SelectedClips().Get(),
            (std::unordered_set<data::Id>{copy.GetClip(0)->GetId(), copy.GetClip(1)->GetId()}));
  EXPECT_EQ(arrangement->SongAnchorPosition().Get(), 960.0);
  EXPECT_EQ(arrangement->TrackViewOrder().Get(),
            (std::vector<data::Id>{order[0], order[1], copy.GetId(), order[2]}));

  ASSERT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-command-track-duplicate-audio");
  Undo().Undo();
  EXPECT_EQ(GetTracks(*arrangement).size(), 3u);
  EXPECT_EQ(GetAudioTrackChannels(*graph).size(), 2u);
}

TEST_F(AudioTrackCommandsFixture, DuplicateOfATrackMissingFromTheViewOrderIsAppendedAndLogged) {
  arrangement->TrackViewOrder().Set({sceneTrack->GetId(), audioTracks[0]->GetId()}, nullptr);
  LogCapture log;
  ASSERT_EQ(WithId("DuplicateAudioTrack", *audioTracks[1]), kSuccess);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error,
                           "The track being duplicated was not found in the view order"));
  const Track& copy = *GetTracks(*arrangement).back();
  EXPECT_EQ(copy.Name().Get(), "Audio 3");
  EXPECT_EQ(arrangement->TrackViewOrder().Get(),
            (std::vector<data::Id>{sceneTrack->GetId(), audioTracks[0]->GetId(), copy.GetId()}));
}

TEST_F(AudioTrackCommandsFixture, DuplicateAudioTrackRefusesWithoutChangingAnything) {
  const auto refusedWith = [this](const std::string& text) {
    const std::string before = ProjectText();
    EXPECT_EQ(WithId("DuplicateAudioTrack", *audioTracks[0]), Refused(text));
    EXPECT_EQ(ProjectText(), before);
  };
  EXPECT_EQ(WithId("DuplicateAudioTrack", *sceneTrack), Refused("Only audio tracks can be duplicated"));
  ChannelOf(*audioTracks[0]).RemoveChild(GetSampler(ChannelOf(*audioTracks[0])), nullptr);
  refusedWith("The duplicate audio track channel has no track sampler");
  graph->RemoveChild(master, nullptr);
  refusedWith("The duplicate audio track channel could not be created");
}

class SplitAudioClipFixture : public AudioTrackCommandsFixture {
 protected:
  SplitAudioClipFixture() {
    clip = AddAudioClip(*audioTracks[0], 0, 3840);
    SetValue(*project, "SelectedTrackId", data::Id(audioTracks[0]->GetId()));
    Undo().Clear();
  }
  Clip* clip = nullptr;
};

TEST_F(SplitAudioClipFixture, SplitsAtTheTruncatedAnchorAsOneUndoStep) {
  arrangement->SongAnchorPosition().Set(1000.9, nullptr);
  ASSERT_EQ(SendToProject("SplitAudioClip"), kSuccess);
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{0, 1000}, {1000, 2840}}));
  EXPECT_EQ(arrangement->SelectedClips().Get(), (std::unordered_set<data::Id>{audioTracks[0]->GetClip(1)->GetId()}));
  EXPECT_EQ(arrangement->ClipsEditMode().Get(), Arrangement::ClipsEditType::NONE);
  ASSERT_EQ(Undo().GetHistorySize(), 1u);
  EXPECT_EQ(Undo().GetActionTitle(1), "id-command-split-clip");
  Undo().Undo();
  EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{0, 3840}}));
}

TEST_F(SplitAudioClipFixture, RefusesWithoutTouchingTheClip) {
  const struct {
    double anchor;
    bool editRunning;
    bool sceneTrackSelected;
    const char* logged;
  } cases[] = {
      {0.0, false, false, "No clip to split"},
      {5000.0, false, false, "No clip to split"},
      {1000.0, true, false, "A clip edit is already in progress"},
      {1000.0, false, true, "No selected audio track"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    arrangement->SongAnchorPosition().Set(c.anchor, nullptr);
    if (c.editRunning) {
      ASSERT_TRUE(arrangement->StartClipsEdit(Arrangement::ClipsEditType::CUE_TEMPO, {}, "id-drag"));
    }
    const Track* selected = c.sceneTrackSelected ? sceneTrack : audioTracks[0];
    SetValue(*project, "SelectedTrackId", data::Id(selected->GetId()));
    LogCapture log;
    EXPECT_EQ(SendToProject("SplitAudioClip"), Refused("Failed to split audio clip"));
    EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error, c.logged));
    EXPECT_EQ(Spans(*audioTracks[0]), (std::vector<Span>{{0, 3840}}));
    if (c.editRunning) arrangement->EndClipsEdit(false);
  }
}

}  // namespace
}  // namespace velmor::tidewheel::model
