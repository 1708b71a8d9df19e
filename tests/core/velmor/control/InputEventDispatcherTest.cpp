#include "velmor/control/InputEventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::control {
namespace {

using logging::Severity;
const logging::LogChannel& kControl = logging::channel::Control;

// Writes "<name>:<event>" to a shared journal; may run an action from inside an event.
class Journaling : public InputEventProcessor {
 public:
  Journaling(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

  void KeyOn(TimeStamp time, int key, Velocity velocity) override {
    journal_.push_back(name_ + ":KeyOn " + std::to_string(time) + " " + std::to_string(key) + " " +
                       std::to_string(velocity));
    if (onEvent) onEvent();
  }
  void Eject(Deck deck) override { journal_.push_back(name_ + ":Eject " + std::to_string(static_cast<int>(deck))); }

  std::function<void()> onEvent;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

// Switches the channel's verbose lines on for the test and back off afterwards.
class VerboseControl {
 public:
  VerboseControl() { logging::channel::Control.SetVerbose(true); }
  ~VerboseControl() { logging::channel::Control.SetVerbose(false); }
};

class InputEventDispatcherTest : public ::testing::Test {
 protected:
  std::vector<std::string> journal;
  Journaling a{"A", journal};
  Journaling b{"B", journal};
  Journaling c{"C", journal};
  InputEventDispatcher dispatcher;
};

TEST_F(InputEventDispatcherTest, TheLastRegisteredHearsFirstAndATwiceRegisteredProcessorOnce) {
  for (auto* processor : {&a, &b, &c, &b}) dispatcher.AddProcessor(processor);
  dispatcher.KeyOn(5, 60, 100);
  EXPECT_EQ(journal, (std::vector<std::string>{"C:KeyOn 5 60 100", "B:KeyOn 5 60 100", "A:KeyOn 5 60 100"}));

  journal.clear();
  dispatcher.RemoveProcessor(&b);
  dispatcher.RemoveProcessor(&b);  // unknown by now: nothing happens
  dispatcher.Eject(static_cast<Deck>(7));
  EXPECT_EQ(journal, (std::vector<std::string>{"C:Eject 7", "A:Eject 7"}));

  journal.clear();
  dispatcher.SetEnabled(false);
  dispatcher.KeyOn(1, 2, 3);
  EXPECT_TRUE(journal.empty());
  dispatcher.SetEnabled(true);
  dispatcher.KeyOn(1, 2, 3);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(InputEventDispatcherTest, ChangesMadeDuringAFanOutApplyToWhatIsStillToCome) {
  Journaling late{"Late", journal};
  for (auto* processor : {&a, &b, &c}) dispatcher.AddProcessor(processor);
  c.onEvent = [&] {
    dispatcher.RemoveProcessor(&b);  // not called yet: it is not called in this fan-out
    dispatcher.AddProcessor(&late);  // first hears the next event
    c.onEvent = nullptr;
  };
  dispatcher.KeyOn(1, 2, 3);
  EXPECT_EQ(journal, (std::vector<std::string>{"C:KeyOn 1 2 3", "A:KeyOn 1 2 3"}));
  journal.clear();
  dispatcher.KeyOn(4, 5, 6);
  EXPECT_EQ(journal, (std::vector<std::string>{"Late:KeyOn 4 5 6", "C:KeyOn 4 5 6", "A:KeyOn 4 5 6"}));
}

TEST_F(InputEventDispatcherTest, LogsEachEventOnTheControlChannelOnlyWhileItIsVerbose) {
  struct Case {
    std::function<void(InputEventDispatcher&)> raise;
    std::string text;
  };
  const Case cases[] = {
      {[](auto& d) { d.KeyOn(5, 60, 100); }, "Input event: KeyOn(5, 60, 100)"},
      {[](auto& d) { d.KeyOff(5, 60, 100); }, "Input event: KeyOff(5, 60)"},
      {[](auto& d) { d.WidgetCycle(); }, "Input event: WidgetCycle()"},
      {[](auto& d) { d.Cue(); }, "Input event: Cue"},
      {[](auto& d) { d.AutoLoop(Deck::Right); }, "Input event: AutoLoop"},
      {[](auto& d) { d.Eject(static_cast<Deck>(7)); }, "Input event: Eject(Unknown)"},
      {[](auto& d) { d.ChannelStripParameterChange(9, Deck::Left, ChannelStripParameter::Filter, 0.125); },
       "Input event: ChannelStripParameterChange(9, Left, Filter, 0.125)"},
      {[](auto& d) { d.ChannelStripParameterChange(9, Deck::Right, static_cast<ChannelStripParameter>(6), 1.0); },
       "Input event: ChannelStripParameterChange(9, Right, Unknown, 1)"},
      {[](auto& d) { d.EffectBeatsMultiplierScroll(3, Deck::Right, true); },
       "Input event: EffectBeatsMultiplierScroll( 3, Right, 1)"},
      {[](auto& d) { d.PadOn(2, Deck::Left, 4, 127, 1); }, "Input event: PadOn(2, Left, 4, 127)"},
      {[](auto& d) { d.PadOffShift(Deck::Left, 4, 0, 1); }, "Input event: PadOffShift(Left, 4)"},
      {[](auto& d) { d.TempoChange(1, Deck::Right, 0.5, 1.0 / 3.0); },
       "Input event: TempoChange(1, Right, 0.5, 0.333333)"},
      {[](auto& d) { d.Zoom(false); }, "Input event: Zoom(0)"},
  };
  dispatcher.AddProcessor(&a);
  for (const Case& test : cases) {
    velmor::testing::LogCapture log;
    {
      VerboseControl verbose;
      test.raise(dispatcher);
    }
    EXPECT_EQ(log.Messages(kControl, Severity::Info), std::vector<std::string>{test.text});
    log.Clear();
    test.raise(dispatcher);
    EXPECT_TRUE(log.Lines().empty()) << test.text;
  }
  // Delivered whether logged or not.
  EXPECT_EQ(journal.size(), 4u);
}

}  // namespace
}  // namespace velmor::control
