#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SongViewTestSupport.h"
#include "model/AudioClipPlaybackParameters.h"
#include "support/LogCapture.h"
#include "velmor/data/Connection.h"
#include "velmor/data/TriggerRange.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {
namespace {

using testing::SetValue;
using testing::ValueOf;
using velmor::testing::LogCapture;

class ClipFixture : public testing::SongFixture {
 protected:
  ClipFixture() {
    clip = AddAudioClip(*audioTracks[0], 0, 3840);
    sample = clip->GetSample();
    clip->SourceAudioStart().Set(0.0, nullptr);
    clip->SourceAudioEnd().Set(2.0, nullptr);
  }

  audio::model::SamplePlaybackControlNode& Control() const { return *sample->GetPlaybackControlNode(); }

  Clip* clip = nullptr;
  audio::model::Sample* sample = nullptr;
};

TEST_F(ClipFixture, SecondsAndTicksConvertAtTheTempoDividedByTheSpeedFactor) {
  struct Case {
    double stretch;
    double seconds;
    std::int32_t ticks;
  };
  for (const Case& test : {Case{1.0, 2.0, 3840}, Case{2.0, 2.0, 1920}, Case{1.0, -1.0, 1920}}) {
    SCOPED_TRACE(test.stretch);
    SetValue(Control(), "TimeStretchMultiplier", test.stretch);
    EXPECT_EQ(clip->GetPlaybackSpeedFactor(), test.stretch);
    EXPECT_EQ(clip->SecondsToTicks(test.seconds, 120.0), test.ticks);
    EXPECT_DOUBLE_EQ(clip->TicksToSeconds(test.ticks, 120.0), std::abs(test.seconds));
  }
}

TEST_F(ClipFixture, WithoutItsDeckTheSpeedFactorIsMinusOneAndTheSourceLengthOneTick) {
  EXPECT_EQ(clip->GetSourceLengthInTicks(), 3840);
  clip->AudioDeckId().Set(graph->GetId(), nullptr);
  EXPECT_EQ(clip->GetPlaybackSpeedFactor(), -1.0);
  EXPECT_EQ(clip->GetSourceLengthInTicks(), 1);
}

TEST_F(ClipFixture, TrimmingWritesThePendingValuesThenTheSampleThenTheClip) {
  std::vector<std::string> order;
  testing::HandleOwner owner;
  for (data::DataValueBase* value :
       std::vector<data::DataValueBase*>{&clip->PendingStart(), &clip->PendingLength(), &sample->StartPosition(),
                                         &clip->Start(), &clip->Length(), &clip->UnconstrainedSourceAudioEnd()}) {
    owner.Keep(value->AddChangedCallback([&order, value] { order.push_back(value->GetName()); }, nullptr));
  }
  clip->UnconstrainedSourceAudioEnd().Set(3.0, nullptr);
  order.clear();
  clip->SetStartKeepingEnd(960);
  EXPECT_EQ(order, (std::vector<std::string>{"PendingStart", "PendingLength", "StartPosition", "Start", "Length",
                                             "UnconstrainedSourceAudioEnd"}));
  EXPECT_EQ(clip->Length().Get(), 2880);
  EXPECT_DOUBLE_EQ(sample->StartPosition().Get(), 0.5);
  EXPECT_EQ(clip->UnconstrainedSourceAudioEnd().Get(), -1.0);

  clip->SetLength(960);
  EXPECT_EQ(clip->Length().Get(), 960);
  EXPECT_DOUBLE_EQ(sample->EndPosition().Get(), 0.5);
}

TEST_F(ClipFixture, ALengthOfZeroOrLessIsLoggedAndBecomesOne) {
  LogCapture log;
  clip->SetStartKeepingEnd(5000);
  EXPECT_EQ(clip->Start().Get(), 5000);
  EXPECT_EQ(clip->Length().Get(), 1);
  clip->SetLength(-4);
  EXPECT_EQ(clip->Length().Get(), 1);
  EXPECT_EQ(log.Messages(logging::channel::Model, logging::Severity::Error),
            (std::vector<std::string>{"Audio clips cannot have zero or negative length",
                                      "Audio clips cannot have zero or negative length"}));
}

TEST_F(ClipFixture, ExtremeStartsAreClampedToTheTickRange) {
  clip->Start().Set(2'000'000'000, nullptr);
  clip->Length().Set(2'000'000'000, nullptr);
  EXPECT_EQ(clip->End(), 4'000'000'000LL);
  clip->SetStartKeepingEnd(-2'000'000'000);
  EXPECT_EQ(clip->Length().Get(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(ClipFixture, TheSampleOfADeletedSampleIdIsNullAndLogged) {
  const data::Id id = clip->SampleId().Get();
  auto* slot = sample->GetParent();
  slot->RemoveChild(sample, nullptr);
  LogCapture log;
  EXPECT_EQ(clip->GetSample(), nullptr);
  EXPECT_EQ(log.Messages(logging::channel::Model, logging::Severity::Error),
            (std::vector<std::string>{
                "Id " + std::to_string(id.value) + " does not point to any data object",
                "Attempted to get sample with id " + std::to_string(id.value) + " but it does not exist."}));
}

TEST_F(ClipFixture, AClipSampleIsBoundToTheDeckAndConnected) {
  auto& deckControl = *GetSourceDeckPlaybackControlNode(*deck);
  deckControl.PitchCentOffset().Set(0.25, nullptr);
  deckControl.PlaybackSpeed().Set(1.5, nullptr);
  SetValue(*GetSamplePlaybackControlNode(*deck, 0), "PitchSemitoneOffset", 3.0);
  SetValue(*GetSamplePlaybackControlNode(*deck, 0), "TimeStretchMultiplier", 1.25);
  deck->TempoMap().Set("undefined", nullptr);
  GetSampler(*deck)->Sync().Set(true, nullptr);
  AudioTrackChannel& channel = ChannelOf(*audioTracks[1]);

  audio::model::Sample* added = channel.AddClipSample(DeckSample(*deck), *deck);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(ValueOf<std::string>(*added, "TempoMap"), "undefined");
  EXPECT_TRUE(ValueOf<bool>(*added, "BeatSync"));
  EXPECT_EQ(ValueOf<unsigned short>(*added, "NominalNote"), 0);
  EXPECT_EQ(ValueOf<audio::TriggerRange>(*added, "TriggerNoteRange"), (audio::TriggerRange{0, 0}));
  audio::model::SamplePlaybackControlNode* control = added->GetPlaybackControlNode();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(ValueOf<double>(*control, "TimeStretchMultiplier"), 1.25);
  EXPECT_EQ(control->SamplerPitchOffset().Get(), 3.25);
  EXPECT_EQ(control->SamplerPlaybackSpeed().Get(), 1.5);
  const auto connects = [](const data::DataGroup& container, const data::DataGroup& from, const data::DataGroup& to) {
    for (data::DataGroup* child : container.GetChildren("connection")) {
      auto& connection = static_cast<audio::model::Connection&>(*child);
      if (connection.From().Get() == data::Id(from.GetId()) && connection.To().Get() == data::Id(to.GetId())) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(connects(*graph, deckControl, *control));
  EXPECT_TRUE(connects(channel, *control, *GetSampler(channel)));
}

TEST_F(ClipFixture, AClipSampleNeedsASamplerOnBothSidesAndAGraph) {
  auto loose = std::make_unique<AudioTrackChannel>();
  LogCapture log;
  EXPECT_EQ(loose->AddClipSample(DeckSample(*deck), *deck), nullptr);
  AppendChild(*loose, std::make_unique<audio::model::SamplerNode>());
  EXPECT_EQ(loose->AddClipSample(DeckSample(*deck), *deck), nullptr);
  EXPECT_EQ(log.Messages(logging::channel::Model, logging::Severity::Error),
            (std::vector<std::string>{"This AudioTrackChannel must contain a SamplerNode",
                                      "This AudioTrackChannel must exist within an AudioGraph"}));
}

TEST_F(ClipFixture, TheClipNoteCounterStopsAt65535) {
  AudioTrackChannel channel;
  audio::model::SamplerNode sampler;
  for (int i = 0; i < 65535; ++i) {
    ASSERT_NE(channel.AddSampleSlot(sampler, std::make_unique<audio::model::Sample>()), nullptr);
    if (i % 4096 == 0) sampler.RemoveAllChildren(nullptr);  // freeing slots makes no room
  }
  EXPECT_EQ(channel.ClipNoteCounter(), 65535);
  LogCapture log;
  EXPECT_EQ(channel.AddSampleSlot(sampler, std::make_unique<audio::model::Sample>()), nullptr);
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error, "Max number of audio clips exceeded"));
}

TEST_F(ClipFixture, PlaybackParametersCopyTheChannelStripAndLogMissingNodes) {
  auto strip = testing::MakeChannelStrip();
  SetValue(*GetTrim(*strip), "Gain", 2.0);
  SetValue(*GetThreeBandEQ(*strip), "MidGain", -3.0);
  SetValue(*GetPan(*strip), "Position", 0.5);
  AudioClipPlaybackParameters parameters;
  parameters.CopyFromChannelStrip(*strip);
  EXPECT_EQ(ValueOf<double>(parameters, "Trim"), 2.0);
  EXPECT_EQ(ValueOf<double>(parameters, "MidEQGain"), -3.0);
  EXPECT_EQ(ValueOf<double>(parameters, "PanPosition"), 0.5);

  ChannelStrip bare;
  LogCapture log;
  parameters.CopyFromChannelStrip(bare);
  EXPECT_EQ(ValueOf<double>(parameters, "Trim"), 2.0);
  EXPECT_EQ(log.Messages(logging::channel::Model, logging::Severity::Error).size(), 5u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
