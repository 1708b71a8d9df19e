#include "velmor/control/OutputEventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::control {
namespace {

// The lights a processor was told, as "Play Left 1".
class Lights : public OutputEventProcessor {
 public:
  void Play(Deck deck, bool on) override { Record("Play", deck, on); }
  void Cue(Deck deck, bool on) override { Record("Cue", deck, on); }
  void LoopHalve(Deck deck, bool lit) override { Record("LoopHalve", deck, lit); }
  void BeatSync(bool on) override { told.push_back(std::string("BeatSync ") + (on ? "1" : "0")); }

  std::vector<std::string> told;

 private:
  void Record(const char* name, Deck deck, bool on) {
    told.push_back(std::string(name) + " " + DeckText(deck) + " " + (on ? "1" : "0"));
  }
};

TEST(OutputEventDispatcherTest, PassesOnlyChangesOfKeptLightsAndMomentaryLightsAlways) {
  OutputEventDispatcher dispatcher;
  Lights lights;
  dispatcher.AddProcessor(&lights);
  dispatcher.Play(Deck::Left, true);
  dispatcher.Play(Deck::Left, true);
  dispatcher.Play(Deck::Right, false);
  dispatcher.LoopHalve(Deck::Right, true);
  dispatcher.LoopHalve(Deck::Right, true);
  dispatcher.BeatSync(true);
  EXPECT_EQ(lights.told,
            (std::vector<std::string>{"Play Left 1", "LoopHalve Right 1", "LoopHalve Right 1", "BeatSync 1"}));
}

TEST(OutputEventDispatcherTest, ALateProcessorSeesTheLitLightsAndARemovedOneHasThemSwitchedOff) {
  OutputEventDispatcher dispatcher;
  dispatcher.Play(Deck::Right, true);
  dispatcher.Cue(Deck::Left, true);
  dispatcher.Cue(Deck::Left, false);
  dispatcher.BeatSync(true);
  Lights lights;
  dispatcher.AddProcessor(&lights);
  dispatcher.AddProcessor(&lights);
  EXPECT_EQ(lights.told, (std::vector<std::string>{"Play Right 1", "BeatSync 1"}));

  lights.told.clear();
  dispatcher.RemoveProcessor(&lights);
  EXPECT_EQ(lights.told, (std::vector<std::string>{"Play Right 0", "BeatSync 0"}));
  lights.told.clear();
  dispatcher.Play(Deck::Right, false);
  EXPECT_TRUE(lights.told.empty());
}

}  // namespace
}  // namespace velmor::control
