#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "model/Recording.h"
#include "model/Sampler.h"
#include "model/TrackChannel.h"

namespace velmor::tidewheel::model {
namespace {

// A project's audio graph as a component template writes it: a master channel with the
// preview, the scene track, an instrument deck channel whose strip has an effect slot, and a
// plug-in deck channel, wired by "in", "out" and endpoint references.
const char* const kGraph = R"({"audioGraph":{
  "masterChannel":{"channelStrip":{"level":{},"recorder":{}},
                   "preview":{"sampler":{},"previewGain":{},
                              "connection":{"From":"sampler","To":"previewGain","FromPort":0,"ToPort":0}}},
  "sceneTrackChannel":{"channelStrip":{"muteSolo":{}}},
  "audioDeckOutputConnections":{},
  "deckChannel":[
    {"Name":"Keys","Type":"Instrument",
     "instrumentDeck":{"sampler":{},"connection":{"From":"sampler","To":"out","FromPort":1,"ToPort":1}},
     "channelStrip":{"trim":{},"level":{},"muteSolo":{},
                     "effectsUnit":[{"passThrough":{}},
                                    {"passThrough":{},"effectSlot":{"postEffect":{},"booleanMacro":{},
                                     "connection":{"From":"in","To":"postEffect","FromPort":0,"ToPort":0}}}]},
     "connection":[{"From":"instrumentDeck","To":"channelStrip","FromPort":0,"ToPort":0},
                   {"From":"channelStrip","To":"out","FromPort":1,"ToPort":1}]},
    {"Name":"Synth","Type":"Plugin",
     "pluginDeck":{"plugin":{"pluginInstance":{"Path":"/synth.so"}},
                   "connection":{"From":"in","To":"plugin","FromPort":0,"ToPort":0}},
     "channelStrip":{"muteSolo":{}}}],
  "connection":{"From":"deckChannel[1]","To":"masterChannel","FromPort":0,"ToPort":0}}})";

class AudioGraphDocumentTest : public testing::SerializedAudioNodeFixture {
 protected:
  AudioGraphDocumentTest() { EXPECT_TRUE(serialization.Deserialize(*graph, kGraph)); }

  static audio::model::Connection& ConnectionOf(const data::DataGroup& group, int index) {
    return *group.GetTypedChild<audio::model::Connection>("connection", index);
  }
  static data::Id IdOf(const data::DataGroup& group) { return data::Id(group.GetId()); }

  testing::HandleOwner handles;
};

TEST_F(AudioGraphDocumentTest, ReadsTheGraphResolvesItsConnectionsAndWritesItBackIdentical) {
  ASSERT_EQ(graph->GetDeckChannelCount(), 2u);
  DeckChannel& keys = *GetDeckChannel(*graph, 0);
  DeckChannel& synth = *GetDeckChannel(*graph, 1);
  EXPECT_EQ(keys.Type().Get(), "Instrument");
  EXPECT_EQ(GetDeck(keys), GetInstrumentDeck(keys));
  EXPECT_EQ(GetDeck(synth), GetPluginDeck(synth));
  EXPECT_EQ(GetPlugin(*GetPluginDeck(synth))->GetPluginInstance()->Path().Get(), "/synth.so");

  const InstrumentDeck& deck = *GetInstrumentDeck(keys);
  EXPECT_EQ(ConnectionOf(deck, 0).From().Get(), IdOf(*GetSampler(deck)));
  EXPECT_EQ(ConnectionOf(deck, 0).To().Get(), IdOf(deck)) << "\"out\" in To is the parent";
  EXPECT_EQ(ConnectionOf(keys, 0).From().Get(), IdOf(deck));
  EXPECT_EQ(ConnectionOf(keys, 0).To().Get(), IdOf(*GetChannelStrip(keys, 0)));
  EXPECT_EQ(ConnectionOf(keys, 1).To().Get(), IdOf(keys));
  const EffectSlot& slot = *GetEffectSlots(*GetEffectsUnit(*GetChannelStrip(keys, 0), 1))[0];
  EXPECT_EQ(ConnectionOf(slot, 0).From().Get(), IdOf(slot)) << "\"in\" in From is the parent";
  EXPECT_EQ(ConnectionOf(slot, 0).To().Get(), IdOf(*GetPostEffect(slot)));
  EXPECT_EQ(ConnectionOf(*GetPluginDeck(synth), 0).To().Get(), IdOf(*GetPlugin(*GetPluginDeck(synth))));
  EXPECT_EQ(ConnectionOf(*graph, 0).From().Get(), IdOf(synth));
  EXPECT_EQ(ConnectionOf(*graph, 0).To().Get(), IdOf(*GetMasterChannel(*graph)));
  const data::DataGroup& preview = *GetMasterChannel(*graph)->GetChild("preview", 0);
  EXPECT_EQ(ConnectionOf(preview, 0).To().Get(), IdOf(*preview.GetChild("previewGain", 0)));

  const std::string written = serialization.Serialize(*graph);
  data::DataGroup* again = AddToTree(Make("audioGraph"));
  ASSERT_TRUE(serialization.Deserialize(*again, written));
  EXPECT_EQ(serialization.Serialize(*again), written);
}

TEST_F(AudioGraphDocumentTest, CommandsSentThroughTheRegistryAnswerAndFireTheirLists) {
  std::vector<std::string> calls;
  const auto record = [&](const std::string& what) {
    return [&calls, &client = caller, what](bool flag, const data::CallerID* from) {
      calls.push_back(what + (flag ? " true" : " false") + (from == &client ? " by client" : ""));
    };
  };
  auto& solo = *GetChannelStrip(*GetDeckChannel(*graph, 0), 0)->GetTypedChild<MuteSoloNode>("muteSolo", 0);
  handles.Keep(solo.SoloCallbacks.Add(&handles, record("solo")));
  handles.Keep(solo.UnsoloCallbacks.Add(&handles, record("unsolo")));
  const std::string soloAt = Endpoint(solo);
  EXPECT_EQ(Send(soloAt, "Solo", R"({"add":1})"),
            (testing::Answer{"INVALID_COMMAND",
                             "The Solo command requires a boolean parameter that determines whether or not the CTRL "
                             "modifier has been pressed during the mouse click."}));
  EXPECT_EQ(Send(soloAt, "Unsolo", "{}"),
            (testing::Answer{"INVALID_COMMAND",
                             "The Unsolo command requires a boolean parameter that determines whether or not the "
                             "CTRL modifier has been pressed during the mouse click."}));
  EXPECT_EQ(Send(soloAt, "Solo", R"({"add":false})"), testing::kSuccess);
  EXPECT_EQ(Send(soloAt, "Unsolo", R"({"remove_single":true})"), testing::kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"solo false by client", "unsolo true by client"}));

  auto& recorder =
      *GetMasterChannel(*graph)->GetChild("channelStrip", 0)->GetTypedChild<audio::model::RecorderNode>("recorder", 0);
  calls.clear();
  handles.Keep(recorder.StartCallbacks.Add(
      &handles, [&](std::string path, std::string format) { calls.push_back(path + " " + format); }));
  handles.Keep(recorder.StartParameterCallbacks.Add(&handles, [&](std::uint32_t start, std::uint32_t length, double gain) {
    calls.push_back(std::to_string(start) + " " + std::to_string(length) + " " + std::to_string(gain));
  }));
  EXPECT_EQ(Send(Endpoint(recorder), "Start", R"({"path":""})"),
            (testing::Answer{"INVALID_COMMAND", "A record start command will always contain a valid path parameter"}));
  EXPECT_EQ(Send(Endpoint(recorder), "Start", R"({"path":"/tmp/mix.wav"})"), testing::kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"/tmp/mix.wav wav", "0 0 0.000000"}));

  PluginNode& plugin = *GetPlugin(*GetPluginDeck(*GetDeckChannel(*graph, 1)));
  InstrumentDeck& keys = *GetInstrumentDeck(*GetDeckChannel(*graph, 0));
  keys.InstrumentFilePath().Set("/piano.velmor-instrument", &caller);
  registry.EnableUndo();
  EXPECT_EQ(Send(Endpoint(plugin), "RemovePlugin"), testing::kSuccess);
  EXPECT_EQ(Send(Endpoint(plugin), "LoadPlugin", R"({"plugin_path":"/bass.so","plugin_state":"AAE="})"),
            testing::kSuccess);
  EXPECT_EQ(Send(Endpoint(keys), "SetInstrument", R"({"file_path":"/organ.velmor-instrument"})"), testing::kSuccess);
  EXPECT_EQ(keys.PendingInstrumentFilePath().Get(), "/organ.velmor-instrument");
  EXPECT_EQ(keys.InstrumentFilePath().Get(), "");
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(keys.InstrumentFilePath().Get(), "/piano.velmor-instrument");
  for (const char* expected : {"/bass.so", ""}) {
    EXPECT_EQ(plugin.GetPluginInstance()->Path().Get(), expected);
    EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  }
  EXPECT_EQ(plugin.GetPluginInstance()->Path().Get(), "/synth.so");
  EXPECT_EQ(Send("application", "Redo"), testing::kSuccess);
  EXPECT_EQ(plugin.GetPluginInstance()->Path().Get(), "");
  EXPECT_EQ(Send("application", "Redo"), testing::kSuccess);
  EXPECT_EQ(plugin.GetPluginInstance()->Path().Get(), "/bass.so");
  EXPECT_EQ(plugin.GetPluginInstance()->State().Get(), "AAE=");
}

}  // namespace
}  // namespace velmor::tidewheel::model
