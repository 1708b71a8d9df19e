#include <gtest/gtest.h>

#include <string>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/TrackChannel.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/NodeConnections.h"

namespace velmor::tidewheel::model {
namespace {

const data::CallerID kTest;

class AudioNodeTreeTest : public testing::AudioNodeFixture {
 protected:
  AudioNodeTreeTest() : serialization(false, true, factory, nullptr) {}

  // Adds a new group of the key under the parent.
  data::DataGroup* Add(data::DataGroup& parent, const std::string& key) { return parent.AddChild(Make(key)); }

  // A sample deck channel: deck, sampler with two loaded slots, a pad strip and the channel's
  // strip, with connections and values away from their defaults.
  data::DataGroup* AddDeckChannel() {
    data::DataGroup* channel = AddToTree(Make("deckChannel"));
    data::GetTypedValue<std::string>(*channel, "Type")->Set("Sample", &kTest);
    data::DataGroup* deck = Add(*channel, "sourceDeck");
    data::DataGroup* sampler = Add(*deck, "sampler");
    for (const char* name : {"kick", "snare"}) {
      data::DataGroup* sample = Add(*Add(*sampler, "sampleSlot"), "sample");
      data::GetTypedValue<std::string>(*sample, "Name")->Set(name, &kTest);
      sample->GetValue("TriggerNoteRange")->FromString("36-48");
      Add(*deck, "samplePlaybackControlNode");
    }
    Add(*sampler, "voice");
    Add(*deck, "sourceDeckPlaybackControlNode");
    data::DataGroup* pad = Add(*deck, "channelStrip");
    audio::model::ConnectNodes(*Add(*pad, "trim"), *Add(*pad, "level"), audio::model::ConnectionType::Audio, 2, {});
    data::DataGroup* strip = Add(*channel, "channelStrip");
    data::GetTypedValue<double>(*Add(*strip, "pan"), "Position")->Set(-0.5, &kTest);
    Add(*strip, "muteSolo");
    audio::model::ConnectNodes(*deck, *strip, audio::model::ConnectionType::Audio, 2, {});
    return channel;
  }

  // A master channel with every child it declares.
  data::DataGroup* AddMasterChannel() {
    data::DataGroup* master = AddToTree(Make("masterChannel"));
    Add(*master, "channelStrip");
    Add(*master, "cacheNode");
    Add(*master, "basicLimiter");
    Add(*master, "recorder");
    data::DataGroup* metronome = Add(*master, "metronome");
    audio::model::ConnectNodes(*Add(*metronome, "sampler"), *Add(*metronome, "sampleMetronome"),
                               audio::model::ConnectionType::Event, 1, {});
    Add(*Add(*master, "preview"), "sampler");
    data::GetTypedValue<bool>(*Add(*master, "isolatorEQ"), "MidKill")->Set(true, &kTest);
    return master;
  }

  // The group written, read into a new group of its key and written again.
  void ExpectRoundTrip(const data::DataGroup& group) {
    const std::string text = serialization.Serialize(group);
    data::DataGroup* loaded = AddToTree(Make(group.GetName()));
    ASSERT_TRUE(serialization.Deserialize(*loaded, text)) << text;
    EXPECT_EQ(serialization.Serialize(*loaded), text);
  }

  data::DataGroupSerializationJSON serialization;
};

TEST_F(AudioNodeTreeTest, DeckChannelAndMasterChannelRoundTripThroughJson) {
  ExpectRoundTrip(*AddDeckChannel());
  ExpectRoundTrip(*AddMasterChannel());
}

TEST_F(AudioNodeTreeTest, ConnectionsOfATemplateResolveOntoTheReadNodes) {
  const std::string text = R"({"deckChannel":{"Type":"Sample","sourceDeck":{"sampler":{}},"channelStrip":{},)"
                           R"("connection":[{"From":"sourceDeck","To":"channelStrip","FromPort":1,"ToPort":1},)"
                           R"({"From":"in","To":"out","FromPort":0,"ToPort":0}]}})";
  data::DataGroup* loaded = AddToTree(Make("deckChannel"));
  ASSERT_TRUE(serialization.Deserialize(*loaded, text));
  auto* routed = loaded->GetTypedChild<audio::model::Connection>("connection", 0);
  auto* through = loaded->GetTypedChild<audio::model::Connection>("connection", 1);
  ASSERT_NE(through, nullptr);
  EXPECT_EQ(routed->From().Get(), data::Id(GetSourceDeck(*loaded, 0)->GetId()));
  EXPECT_EQ(routed->To().Get(), data::Id(GetChannelStrip(*loaded, 0)->GetId()));
  EXPECT_EQ(routed->FromPort().Get(), 1);
  EXPECT_EQ(through->From().Get(), data::Id(loaded->GetId()));
  EXPECT_EQ(through->To().Get(), data::Id(loaded->GetId()));
  ExpectRoundTrip(*loaded);
}

}  // namespace
}  // namespace velmor::tidewheel::model
