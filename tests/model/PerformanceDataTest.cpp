#include "model/PerformanceData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model {
namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

TEST(PerformanceDataTest, ValuesStartAtZeroInOrderAndOnlyDiagnosticsNeedTheFullForm) {
  PerformanceData group;
  const std::vector<std::string> expected = {
      "SampleRate", "BufferSize", "AudioRenderPeriodMinimum", "AudioRenderPeriodMaximum", "AudioRenderPeriodMean",
      "ViewRenderFrameCount", "ViewRenderPeriodMinimum", "ViewRenderPeriodMaximum", "ViewRenderPeriodMean",
      "AudioThreadMemoryAllocationCount", "AudioThreadMemoryDeallocationCount", "AudioRenderOverstayCount",
      "AudioIoPeriodMinimum", "AudioIoPeriodMaximum", "AudioIoPeriodMean", "AudioIoDropoutCount", "EventLateCount",
      "EventLateTimeMean"};
  ASSERT_EQ(group.GetValues().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& value = *group.GetValues()[i];
    EXPECT_EQ(value.GetName(), expected[i]);
    EXPECT_EQ(std::stod(value.ToString()), 0.0) << expected[i];
    EXPECT_TRUE(value.IsExcludedFromUndo()) << expected[i];
  }
  EXPECT_EQ(group.GetName(), "performance");
  EXPECT_STREQ(group.GetDescription(), "Application performance data");

  data::DataGroupFactory factory;
  const std::string saved = data::DataGroupSerializationJSON(false, false, factory, nullptr).Serialize(group);
  const std::string full = data::DataGroupSerializationJSON(false, true, factory, nullptr).Serialize(group);
  for (const std::string& name : expected) {
    const bool diagnostics = name == "AudioThreadMemoryAllocationCount" ||
                             name == "AudioThreadMemoryDeallocationCount" || name == "AudioRenderOverstayCount";
    const std::string member = "\"" + name + "\"";
    EXPECT_EQ(saved.find(member) == std::string::npos, diagnostics) << name;
    EXPECT_NE(full.find(member), std::string::npos) << name;
  }
}

TEST(PerformanceDataTest, ResetCommandsReachEveryListenerButTheSender) {
  struct Case {
    const char* command;
    data::CallbackHandleList<> PerformanceData::*list;
    data::CallbackHandleList<> PerformanceData::*otherList;
  };
  const Case cases[] = {
      {"ResetAudioPerformanceMetrics", &PerformanceData::OnResetAudioPerformanceMetrics,
       &PerformanceData::OnResetVideoPerformanceMetrics},
      {"ResetVideoPerformanceMetrics", &PerformanceData::OnResetVideoPerformanceMetrics,
       &PerformanceData::OnResetAudioPerformanceMetrics},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PerformanceData group;
    const CallerID sender;
    const CallerID other;
    int senderCalls = 0;
    int otherCalls = 0;
    int wrongListCalls = 0;
    auto senderHandle = (group.*c.list).Add([&] { ++senderCalls; }, &sender);
    auto otherHandle = (group.*c.list).Add([&] { ++otherCalls; }, &other);
    auto wrongHandle = (group.*c.otherList).Add([&] { ++wrongListCalls; }, nullptr);

    DataCommand command(c.command, group.GetId(), "performance");
    command.AddParameter("ignored", data::ValueVariant(std::string("anything")));
    const CommandResponse fromSender = group.ProcessCommand(command, sender);
    EXPECT_EQ(fromSender.type, CommandResponse::SUCCESS);
    EXPECT_EQ(fromSender.error, "");
    EXPECT_EQ(senderCalls, 0);
    EXPECT_EQ(otherCalls, 1);

    const CallerID stranger;
    EXPECT_EQ(group.ProcessCommand(command, stranger).type, CommandResponse::SUCCESS);
    EXPECT_EQ(senderCalls, 1);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(wrongListCalls, 0);
  }
}

}  // namespace
}  // namespace velmor::tidewheel::model
