#pragma once

// A sample deck channel under a project's audio graph, with the children its component
// template gives it: a sampler of 16 pad slots and the source slot, the scrubbing node, a
// channel strip and a sample playback control per pad and the source playback control.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/SourceDeck.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/TriggerRange.h"

namespace velmor::tidewheel::model::testing {

// The named value of the group as its type, read and set (without a caller).
template <typename T>
T ValueOf(const data::DataGroup& group, const char* name) {
  return data::GetTypedValue<T>(group, name)->Get();
}

template <typename T>
void SetValue(const data::DataGroup& group, const char* name, T value) {
  data::GetTypedValue<T>(group, name)->Set(std::move(value), nullptr);
}


// Stands in for the engine's source deck controller: records each call.
class RecordingSourceDeckController : public SourceDeck::SourceDeckControllerInterface {
 public:
  struct Reset {
    data::DataGroup* group;
    SourceDeck::KeepSet keep;
  };

  void AutoSet(double position) override { autoSets.push_back(position); }
  void ChangeSlicerCueLength(bool decrement) override { lengthSteps.push_back(decrement); }
  void ShiftSlicerRegion(bool backward) override { shifts.push_back(backward); }
  void SaveBeatgridEdit(std::unique_ptr<musical_theory::TempoMap> tempoMap) override {
    savedMaps.push_back(tempoMap != nullptr);
  }
  void CancelBeatgridEdit() override { ++cancels; }
  void ResetToDefaults(data::DataGroup& group, const SourceDeck::KeepSet& keep, const data::CallerID*) override {
    resets.push_back({&group, keep});
  }

  std::vector<double> autoSets;
  std::vector<bool> lengthSteps;
  std::vector<bool> shifts;
  std::vector<bool> savedMaps;  // whether each save was handed a map
  int cancels = 0;
  std::vector<Reset> resets;
};

class SourceDeckFixture : public AudioNodeFixture {
 protected:
  static constexpr int kPads = 16;

  // Copies and undo records need the factory and the serialiser in the tree.
  SourceDeckFixture() : serialization(true, true, factory, nullptr) {
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    channel = static_cast<DeckChannel*>(graph->AddChild(Make("deckChannel")));
    data::GetTypedValue<std::string>(*channel, "Type")->Set("Sample", nullptr);
    deck = static_cast<SourceDeck*>(channel->AddChild(Make("sourceDeck")));
    data::DataGroup* sampler = deck->AddChild(Make("sampler"));
    for (int slot = 0; slot <= kPads; ++slot) sampler->AddChild(Make("sampleSlot"));
    deck->AddChild(Make("scrubbing"));
    for (int pad = 0; pad < kPads; ++pad) {
      data::DataGroup* strip = deck->AddChild(Make("channelStrip"));
      strip->AddChild(Make("trim"));
      for (int unit = 0; unit < 2; ++unit) strip->AddChild(Make("effectsUnit"))->AddChild(Make("passThrough"));
      deck->AddChild(Make("samplePlaybackControlNode"));
    }
    deck->AddChild(Make("sourceDeckPlaybackControlNode"));
  }
  // The tree goes before the factory it refers to.
  ~SourceDeckFixture() override { core.reset(); }

  void AttachController() { deck->SetControllerInterface<SourceDeck::SourceDeckControllerInterface>(&controller); }

  // Loads the song as "SetSourceSong" does on a sample deck.
  void LoadSong(const std::string& path) {
    ASSERT_TRUE(deck->LoadSample(path, {true, false, true, true, true}, {}));
  }

  // A sample of the file put straight into the slot, as a project file brings it.
  audio::model::Sample* PutSample(int slot, double start, double end, const std::string& path = "/music/song.wav") {
    auto sample = MakeAs<audio::model::Sample>("sample");
    data::GetTypedValue<std::string>(*sample, "FilePath")->Set(path, nullptr);
    sample->StartPosition().Set(start, nullptr);
    sample->EndPosition().Set(end, nullptr);
    data::GetTypedValue<unsigned short>(*sample, "NominalNote")->Set(static_cast<unsigned short>(slot), nullptr);
    return static_cast<audio::model::Sample*>(GetSampleSlot(*GetSampler(*deck), slot)->AddChild(std::move(sample)));
  }

  audio::model::Sample* SampleAt(int slot) const { return GetSample(*GetSampleSlot(*GetSampler(*deck), slot)); }

  data::DataGroupSerializationJSON serialization;
  DeckChannel* channel = nullptr;
  SourceDeck* deck = nullptr;
  RecordingSourceDeckController controller;
};

}  // namespace velmor::tidewheel::model::testing
