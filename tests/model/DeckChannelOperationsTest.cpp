#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/DeckChannel.h"
#include "model/DeckChannelOperations.h"
#include "model/EffectsUnit.h"
#include "model/InstrumentDeck.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "support/LogCapture.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

// Records the notes the engine's selected-deck-channel context is asked to preview.
class RecordingPreview : public DeckChannel::SelectedDeckChannelContextInterface {
 public:
  void PreviewNote(std::int32_t channel, std::int32_t note, std::uint8_t velocity) override {
    notes.push_back(std::to_string(channel) + "/" + std::to_string(note) + "/" + std::to_string(velocity));
  }
  std::vector<std::string> notes;
};

class DeckChannelOperationsTest : public testing::SerializedAudioNodeFixture {
 protected:
  DeckChannelOperationsTest() { channel = static_cast<DeckChannel*>(AddToTree(Make("deckChannel"))); }

  testing::Answer Preview(const std::string& parameters) {
    return Send(Endpoint(*channel), "PreviewNote", parameters);
  }
  DeckChannel* channel = nullptr;
};

TEST_F(DeckChannelOperationsTest, PreviewNoteReachesTheContextWithAClampedVelocity) {
  EXPECT_EQ(Preview(R"({"channel":0,"note_number":60})"), testing::kSuccess);  // no context: plays nothing
  RecordingPreview context;
  channel->SetControllerInterface<DeckChannel::SelectedDeckChannelContextInterface>(&context);
  EXPECT_EQ(Preview(R"({"note_number":60})"),
            (testing::Answer{"INVALID_COMMAND",
                             "A preview note command will always contain a valid note channel parameter"}));
  EXPECT_EQ(Preview(R"({"channel":1})"),
            (testing::Answer{"INVALID_COMMAND",
                             "A preview note command will always contain a valid note number parameter"}));
  for (const char* parameters : {R"({"channel":1,"note_number":60})", R"({"channel":1,"note_number":61,"velocity":300})",
                                 R"({"channel":1,"note_number":62,"velocity":-4})"}) {
    EXPECT_EQ(Preview(parameters), testing::kSuccess) << parameters;
  }
  EXPECT_EQ(context.notes, (std::vector<std::string>{"1/60/100", "1/61/255", "1/62/0"}));
}

TEST_F(DeckChannelOperationsTest, LoadFileGoesToTheDeckOfTheType) {
  auto* instrument = static_cast<InstrumentDeck*>(channel->AddChild(Make("instrumentDeck")));
  channel->Type().Set("Instrument", &caller);
  channel->LoadFile("");
  EXPECT_EQ(instrument->PendingInstrumentFilePath().Get(), "");
  channel->LoadFile("/keys.velmor-instrument");
  EXPECT_EQ(instrument->PendingInstrumentFilePath().Get(), "/keys.velmor-instrument");
  channel->Type().Set("Drums", &caller);
  channel->LoadFile("/other.velmor-instrument");
  EXPECT_EQ(instrument->PendingInstrumentFilePath().Get(), "/keys.velmor-instrument");

  auto* plugged = static_cast<DeckChannel*>(AddToTree(Make("deckChannel")));
  auto* plugin = static_cast<PluginNode*>(plugged->AddChild(Make("pluginDeck"))->AddChild(Make("plugin")));
  plugin->AddChild(Make("pluginInstance"));
  plugged->Type().Set("Plugin", &caller);
  plugged->LoadFile("/synth.so");
  EXPECT_EQ(plugin->GetPluginInstance()->Path().Get(), "/synth.so");
}

TEST_F(DeckChannelOperationsTest, KeyboardPlayabilityFollowsTheDeckType) {
  struct Case {
    const char* type;
    const char* deck;
    std::int32_t padIndex;
    bool playable;
  };
  for (const Case& test : {Case{"Instrument", nullptr, -1, true}, Case{"Plugin", nullptr, -1, true},
                           Case{"Sample", "sourceDeck", -1, false}, Case{"Sample", "sourceDeck", 0, true},
                           Case{"Drums", "drumsDeck", 3, true}, Case{"Drums", "drumsDeck", -1, false},
                           Case{"Other", nullptr, -1, false}}) {
    SCOPED_TRACE(std::string(test.type) + " " + std::to_string(test.padIndex));
    auto* tested = static_cast<DeckChannel*>(AddToTree(Make("deckChannel")));
    tested->Type().Set(test.type, &caller);
    if (test.deck != nullptr) {
      data::GetTypedValue<std::int32_t>(*tested->AddChild(Make(test.deck)), "KeyboardModePadIndex")
          ->Set(test.padIndex, &caller);
    }
    EXPECT_EQ(tested->IsKeyboardPlayable(), test.playable);
  }
  const LogCapture log;
  const ErrorHookRecorder hooks;
  channel->Type().Set("Drums", &caller);
  EXPECT_FALSE(channel->IsKeyboardPlayable());
  EXPECT_TRUE(log.Contains(logging::channel::Model, logging::Severity::Error, "Deck channel does not contain a drums deck."));
  EXPECT_EQ(hooks.Calls(), 1);
}

TEST_F(DeckChannelOperationsTest, PadAutomationEntriesPointAtThePadLevelsAndAreAlwaysRecorded) {
  channel->ResetPadAutomationParameters(&caller);
  EXPECT_EQ(channel->SelectedPadAutomationParameters().Get(), std::vector<std::string>(16));
  channel->AddChild(Make("sourceDeck"));
  registry.EnableUndo();
  channel->ResetPadAutomationParameter(3, &caller);
  EXPECT_EQ(channel->SelectedPadAutomationParameters().Get()[3], "sourceDeck.channelStrip[3].level.Gain");
  EXPECT_EQ(channel->SelectedPadAutomationParameters().Get()[2], "");
  channel->ResetPadAutomationParameters(&caller);
  const std::size_t recorded = registry.GetActionList()->GetHistorySize();
  channel->ResetPadAutomationParameters(&caller);  // unchanged, and still recorded
  EXPECT_EQ(channel->SelectedPadAutomationParameters().Get()[15], "sourceDeck.channelStrip[15].level.Gain");
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), recorded + 1);
}

TEST_F(DeckChannelOperationsTest, EffectSlotCountsGoToTheUnitsOfEveryStrip) {
  data::DataGroup* deck = AddToTree(Make("drumsDeck"));
  for (int strip = 0; strip < 2; ++strip) {
    data::DataGroup* added = deck->AddChild(Make("channelStrip"));
    for (int slots : {2, 1, 4}) static_cast<EffectsUnit*>(added->AddChild(Make("effectsUnit")))->SetEffectSlotCount(static_cast<unsigned>(slots));
  }
  SetDeckEffectSlotCounts(*deck, {0, 3});
  for (ChannelStrip* strip : GetChannelStrips(*deck)) {
    EXPECT_EQ(GetEffectsUnit(*strip, 0)->GetChildCount("effectSlot"), 0u);
    EXPECT_EQ(GetEffectsUnit(*strip, 1)->GetChildCount("effectSlot"), 3u);
    EXPECT_EQ(GetEffectsUnit(*strip, 2)->GetChildCount("effectSlot"), 4u);
  }
}

TEST_F(DeckChannelOperationsTest, DeckSourcePropertiesComeBackToTheSavedState) {
  {
    const ScopedDeckSourcePropertiesRestore restore(channel, false);
    channel->DeckSourcePropertiesChanged().Set(true, &caller);
  }
  EXPECT_FALSE(channel->DeckSourcePropertiesChanged().Get());
  const ScopedDeckSourcePropertiesRestore nothing(nullptr, true);
}

}  // namespace
}  // namespace velmor::tidewheel::model
