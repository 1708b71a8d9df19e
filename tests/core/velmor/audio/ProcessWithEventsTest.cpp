#include "velmor/audio/ProcessWithEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNode.h"

namespace velmor::audio {
namespace {

using testing::GainTestNode;

Event ParameterAt(std::uint64_t frame, std::uint32_t id, double value) {
  Event event(SetParameterEvent{.parameterId = id, .value = value});
  event.frameOffset = frame;
  return event;
}

Event StopAt(std::uint64_t frame) {
  Event event(StopAllEvent{});
  event.frameOffset = frame;
  return event;
}

// Writes down, in order, what ProcessWithEvents did over a block of frameCount frames:
// "gain=<value>" for each parameter applied, "stop" for other events and "[start,length)" for
// each slice processed.
std::vector<std::string> Trace(std::uint64_t frameCount, const std::vector<Event>& events) {
  struct TraceListener : Node::Listener {
    void OnParameterChanged(std::int32_t, std::uint32_t, double value) override {
      trace.push_back("gain=" + std::to_string(static_cast<int>(value)));
    }
    std::vector<std::string> trace;
  } listener;
  ChannelBuffer buffer(1, frameCount);
  ChannelSet block = buffer.GetChannelSet();
  GainTestNode node;
  node.SetListener(&listener);
  ProcessWithEvents(
      block, events, node, [&](const Event&) { listener.trace.push_back("stop"); },
      [&](ChannelSet& slice) {
        listener.trace.push_back("[" + std::to_string(slice.channels[0] - block.channels[0]) + "," +
                                 std::to_string(slice.frameCount) + ")");
      });
  return listener.trace;
}

TEST(ProcessWithEventsTest, SlicesAtEventsAndAppliesEachBeforeItsSlice) {
  using Steps = std::vector<std::string>;
  EXPECT_EQ(Trace(256, {}), (Steps{"[0,256)"}));
  EXPECT_EQ(Trace(256, {ParameterAt(0, 1, 2), ParameterAt(100, 1, 3), StopAt(100)}),
            (Steps{"gain=2", "[0,100)", "gain=3", "stop", "[100,156)"}));
  // At the block's end: a last slice of no frames. Beyond it: applied, nothing processed.
  EXPECT_EQ(Trace(256, {ParameterAt(256, 1, 2)}), (Steps{"[0,256)", "gain=2", "[256,0)"}));
  EXPECT_EQ(Trace(256, {ParameterAt(10, 1, 2), ParameterAt(300, 1, 3), ParameterAt(400, 1, 4)}),
            (Steps{"[0,10)", "gain=2", "[10,246)", "gain=3", "gain=4"}));
}

TEST(ProcessWithEventsTest, AChannelIsSilentOnlyIfEverySliceLeftItSilent) {
  ChannelBuffer buffer(3, 8);
  ChannelSet block = buffer.GetChannelSet();
  block.silentMask = 0b111;
  GainTestNode node;
  int slice = 0;
  ProcessWithEvents(
      block, std::vector<Event>{StopAt(4)}, node, [](const Event&) {},
      [&slice](ChannelSet& part) {
        EXPECT_EQ(part.silentMask, 0b111u);  // every slice starts from the block's mask
        part.silentMask = slice++ == 0 ? 0b011 : 0b110;
      });
  EXPECT_EQ(block.silentMask, 0b010u);
}

}  // namespace
}  // namespace velmor::audio
